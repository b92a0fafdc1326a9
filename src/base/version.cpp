/*
 * Holds the version text fixed at build time and answers a command line that asks for it.
 */
#include "base/version.h"

#include <cstdio>
#include <cstring>

#include "base/program_end.h"

extern "C" char* program_invocation_short_name;

// Set by the build from the project's version.
#ifndef VESPER_VERSION
#define VESPER_VERSION "unknown"
#endif

const char VesperVersion[] = VESPER_VERSION;

void AnswerVersion(int argc, const char* const* argv) {
  // Starts past argv[0]; only an exact match counts, so "--version=1" is passed over.
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", program_invocation_short_name, VesperVersion);
      EndProgram(0);
    }
  }
}
