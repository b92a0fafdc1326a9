#pragma once
// Writes pictures as uncompressed 24-bit TGA files (for our tools), in the
// form LoadTga reads and other programs open: bottom-up rows of blue, green, red.
#include "formats/picture.h"

// The fourth byte of each pixel is dropped. Any file failure ends the program
// with the run-time I/O error.
void WriteTga(const char* fileName, const Picture& picture);
