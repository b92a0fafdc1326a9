#pragma once
// The frame log: one CSV line per presented frame, so that two runs can be compared
// frame by frame and a single frame found again by its number (the columns are named in
// app/frame_log_columns.h). The capture writes
//   frame,time_ms,order,row,scene,crc32,random
// and the live show adds when the frame was presented and what was heard then:
//   frame,time_ms,order,row,scene,crc32,random,presented_ms,heard_ms
#include <cstdint>
#include <string>

#include "app/show_frames.h"

// The live show's two columns: ms since the show started on the monotonic clock at
// which the frame was presented, and ms into the music leaving the sound device then
// (negative before the music is heard: the column stays empty).
struct LiveFrameTiming {
  uint32_t presentedMs;
  int64_t heardMs;
};

// Each returns false with the reason in *error. live: the log has the live show's columns.
bool OpenFrameLog(const std::string& path, bool live, std::string* error);
// timing is null in the capture's log and required in the live one.
bool LogFrame(const ShowFrame& frame, uint32_t crc, const LiveFrameTiming* timing, std::string* error);
// Flushes and closes; a log that is not open is left alone.
bool CloseFrameLog(std::string* error);

// CRC-32 (the ZIP one) of the 256000 bytes of a frame buffer.
uint32_t FrameCrc(const uint32_t* frameBuffer);
