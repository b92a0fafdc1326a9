#pragma once
// Appends one line, ended by CR LF, to "debug.txt" in the working directory.
// Each call opens, writes and closes the file, so the line is on disk at once.
// A missing file is created; any other failure is a run-time I/O error.
void DebugLog(const char* text);
