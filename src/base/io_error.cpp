/*
 * Formats the two kinds of fatal file error, with and without an errno value, and leaves through
 * EndProgram so the registered end steps still run.
 */
#include "base/io_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/program_end.h"

extern "C" char* program_invocation_short_name;

void FailIo(const char* action, const char* fileName, const char* detail, int err) {
  std::fflush(stdout);
  // An err of 0 reads "unknown error", because strerror(0) would describe success.
  std::fprintf(stderr, "%s: cannot %s \"%s\"%s: %s\n", program_invocation_short_name, action, fileName,
               detail != nullptr ? detail : "", err != 0 ? std::strerror(err) : "unknown error");
  EndProgram(IoErrorExitStatus);
}

void FailFile(const char* fileName, const char* reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: \"%s\": %s\n", program_invocation_short_name, fileName, reason);
  EndProgram(IoErrorExitStatus);
}
