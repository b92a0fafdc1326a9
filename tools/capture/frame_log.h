#pragma once
// The capture's log: one CSV line per presented frame, so that two runs can be
// compared frame by frame and a single frame found again by its number.
//   frame,time_ms,order,row,scene,crc32,random
#include <cstdint>
#include <string>

#include "app/show_frames.h"

// Each returns false with the reason in *error.
bool OpenFrameLog(const std::string& path, std::string* error);
bool LogFrame(const ShowFrame& frame, uint32_t crc, std::string* error);
// Flushes and closes; a log that is not open is left alone.
bool CloseFrameLog(std::string* error);

// CRC-32 (the ZIP one) of the 256000 bytes of a frame buffer.
uint32_t FrameCrc(const uint32_t* frameBuffer);
