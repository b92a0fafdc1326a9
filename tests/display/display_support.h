#pragma once
// Shared by the display tests: backends chosen by settings, and the program's end
// turned into an exception so that a test sees the status instead of dying.
#include <string>

#include "display/display.h"
#include "display/display_settings.h"
#include "display/message_box.h"
#include "base/program_end.h"
#include "support/scratch_dir.h"

namespace displaytest {

struct ProgramEnded {
  int status;
};

[[noreturn]] inline void ThrowProgramEnded(int status) { throw ProgramEnded{status}; }

inline void UseBackend(DisplayBackend backend, uint8_t depth = 0, int32_t pitch = 0) {
  DisplaySettings settings;
  settings.backend = backend;
  settings.depth = depth;
  settings.headlessPitch = pitch;
  SetDisplaySettings(settings);
  SetMessageBoxOutput(MessageBoxOutput::StandardError);
}

inline std::string DebugLogText() {
  if (!testsupport::FileExists("debug.txt")) return "";
  const std::vector<uint8_t> bytes = testsupport::ReadFileBytes("debug.txt");
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace displaytest
