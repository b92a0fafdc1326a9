/*
 * Ends a failed run, flushing earlier output before the error line.
 */
#include <cstdio>
#include <cstdlib>

#include "pack_tool.h"

void FailPack(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "vesper-pack: %s\n", message.c_str());
  std::exit(PackFailureStatus);
}
