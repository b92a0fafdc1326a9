#pragma once
// Reads a frame log: the live show's (vesper --log, stamped with presented_ms) or the
// capture's (vesper-capture --log, stamped with time_ms, the virtual time of presenting).
// Columns are found by their names in the header (app/frame_log_columns.h, the names
// the log's writer prints), not by their places.
#include <string>
#include <vector>

#include "frame_matching.h"

// One LoggedFrame a line after the header. presentedMs holds the live log's presented_ms,
// or the capture log's time_ms; heardMs is negative where the log has none. False when
// the file cannot be read, or its header lacks a column of the capture's log.
bool ReadFrameLog(const std::string& path, std::vector<LoggedFrame>* frames);

// The same for the log's text.
bool ReadFrameLogText(const std::string& text, std::vector<LoggedFrame>* frames);
