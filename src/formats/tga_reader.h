#pragma once
// Pictures and textures: uncompressed 24-bit TGA files turned into 4-byte
// pixels in the frame buffer's byte order, rows top to bottom.
#include <cstddef>

#include "formats/picture.h"

// Reads fileName (an uncompressed 24-bit TGA) into a new picture whose pixel
// block the caller owns; the fourth byte of every pixel is 0. Only the size
// fields of the header are read; the pixels start at byte 18, bottom row first.
// Returns only on success: a missing or unreadable file, a zero width or
// height, or a file too short for its pixel data ends the program with the
// run-time I/O error naming the file.
Picture LoadTga(const char* fileName);

// The same reading over a TGA file held in memory. Returns false, with a reason
// such as "the TGA picture ends before its pixel data does", instead of ending
// the program; picture is set only on success.
bool LoadTgaFromMemory(const void* bytes, size_t size, Picture* picture, const char** reason);
