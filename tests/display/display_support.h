#pragma once
// Shared by the display tests: backends chosen by settings, and the program's end
// turned into an exception so that a test sees the status instead of dying.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "display/display.h"
#include "display/display_settings.h"
#include "display/message_box.h"
#include "base/program_end.h"
#include "support/program_ended.h"
#include "support/scratch_dir.h"

namespace displaytest {

using testsupport::ProgramEnded;
using testsupport::ThrowProgramEnded;

// Every case starts from a closed display and no "debug.txt", whatever an earlier
// case of the process left.
inline void StartFromAClosedDisplay() {
  ResetDisplay();
  std::filesystem::remove_all("debug.txt");
}

inline void UseBackend(DisplayBackend backend, uint8_t depth = 0, int32_t pitch = 0) {
  StartFromAClosedDisplay();
  DisplaySettings settings;
  settings.backend = backend;
  settings.depth = depth;
  settings.headlessPitch = pitch;
  SetDisplaySettings(settings);
  SetMessageBoxOutput(MessageBoxOutput::StandardError);
}

// Mesa's GL driver keeps a few small blocks for the life of the process and frees
// them nowhere; unloaded with SDL video, they show as leaks of an unknown module.
// Kept loaded, they stay reachable and are not ours to report.
inline void KeepGraphicsDriversLoaded() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t path = line.find('/');
    if (path == std::string::npos || line.find("/dri/", path) == std::string::npos) continue;
    dlopen(line.c_str() + path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

// Closes the display when a case ends, early returns included: declared after an
// XServer, it goes first, while the X server it talks to still runs.
struct DisplayClosedAtEnd {
  DisplayClosedAtEnd() = default;
  DisplayClosedAtEnd(const DisplayClosedAtEnd&) = delete;
  DisplayClosedAtEnd& operator=(const DisplayClosedAtEnd&) = delete;
  ~DisplayClosedAtEnd() {
    KeepGraphicsDriversLoaded();
    ResetDisplay();
  }
};

inline std::string DebugLogText() {
  if (!testsupport::FileExists("debug.txt")) return "";
  const std::vector<uint8_t> bytes = testsupport::ReadFileBytes("debug.txt");
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace displaytest
