#pragma once
// Other programs (ffmpeg) run as child processes from an argument vector, never
// through a shell, optionally fed through a pipe on their standard input.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

struct ChildProcess {
  pid_t pid = -1;
  int input = -1;  // write end of the child's standard input, or -1
};

// Starts arguments[0], looked up on PATH, in a process group of its own so that an
// interrupt at the terminal reaches only us. With feed, its standard input is a pipe
// we write to; otherwise /dev/null. Returns 0, or the errno of the failure.
int StartChild(const std::vector<std::string>& arguments, bool feed, ChildProcess* child);
// Writes all of data to the child's input; false when the child has gone (or closed it).
bool FeedChild(ChildProcess* child, const void* data, size_t size);
// Closes the child's input, waits for it and returns its wait status.
int WaitChild(ChildProcess* child);
// "exit status 1", "killed by signal 9", or empty for a clean exit.
std::string DescribeFailure(int waitStatus);
