#pragma once
// The run-time I/O error: every file step of the program calls this on failure.
// It ends the program at once through EndProgram, with a non-zero status and one
// line on standard error naming the operation, the file and the system's reason, e.g.
//   vesper: cannot open "temp.tga" for reading: No such file or directory

// Exit status of a run-time I/O error; every orderly end exits 0.
constexpr int IoErrorExitStatus = 2;

// action is what failed ("open", "read", "write", "close", "delete", "create"),
// detail an optional tail after the file name (" for reading"), err an errno value.
[[noreturn]] void FailIo(const char* action, const char* fileName, const char* detail, int err);

// Same line for failures that have no errno (a short file, a bad header): reason is the text.
[[noreturn]] void FailFile(const char* fileName, const char* reason);
