#pragma once
// Shared by the content tests: where the build keeps its content and datafile, the
// tool that makes the content, and the module's layout that the show relies on.
#include <cstdint>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace contenttest {

// A path below the build folder: "content/music/Vesper.xm", "Vesper.dat".
inline std::string BuildPath(const std::string& relative) {
  return std::string(VESPER_CONTENT_BUILD_DIR) + "/" + relative;
}

// A word for the shell. Built by appending: GCC 12 warns wrongly on "'" + text.
inline std::string Quoted(const std::string& text) { return std::string(1, '\'').append(text).append(1, '\''); }

// The command that runs one of our tools, followed by its arguments.
inline std::string ToolCommand(const std::string& tool, const std::string& arguments) {
  return Quoted(testsupport::ToolPath(tool)).append(" ").append(arguments);
}

// The module in the build's content folder. The tool's own tests check that it
// is what the current make-content writes, so the others read it from there.
inline std::vector<uint8_t> BuiltModule() { return testsupport::ReadFileBytes(BuildPath("content/music/Vesper.xm")); }

// Runs make-content into folder and returns the module it wrote.
inline std::vector<uint8_t> MakeContent(const std::string& folder) {
  const int status = testsupport::RunCommand(ToolCommand("make-content", Quoted(folder)));
  if (status != 0) return {};
  return testsupport::ReadFileBytes(folder + "/music/Vesper.xm");
}

// The show ends when the music reaches order 44, so the module has orders 0 to 44,
// 64 rows each, at speed 6 and 175 BPM: 630 frames a tick at 44100 Hz.
constexpr int Orders = 45;
constexpr int Rows = 64;
constexpr uint64_t FramesPerRow = 6 * 630;
constexpr uint64_t FramesPerOrder = Rows * FramesPerRow;
constexpr uint64_t SongFrames = Orders * FramesPerOrder;

}  // namespace contenttest
