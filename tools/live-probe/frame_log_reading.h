#pragma once
// Reads a frame log: the live show's (vesper --log, stamped with presented_ms) or the
// capture's (vesper-capture --log, stamped with time_ms, the virtual time of presenting).
#include <string>
#include <vector>

#include "frame_matching.h"

// One LogFrame a line after the header. presentedMs holds the live log's presented_ms, or
// the capture log's time_ms; heardMs is negative where the log has none. False when the
// file cannot be read or has no header.
bool ReadFrameLog(const std::string& path, std::vector<LogFrame>* frames);
