// vesper-fx: draws one 2D effect into a cleared frame buffer and writes it as
// a PNG (to look at) or as the raw frame-buffer bytes (to compare).
#include <cstring>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"
#include "formats/png_writer.h"
#include "formats/tga_reader.h"
#include "fx_arguments.h"
#include "fx_effects.h"
#include "test_patterns.h"
#include "base/version.h"

int main(int argc, char** argv) {
  AnswerVersion(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  // Looks at every argument before parsing, so --help works anywhere on the line, even beside
  // arguments the parser would refuse.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      PrintFxHelp();
      return 0;
    }
  }
  const FxCommand command = ParseFxCommand(args);
  const bool png = command.output.ends_with(".png");
  // Refused before any picture is loaded or drawn.
  if (!png && !command.output.ends_with(".raw")) FailUsage("the output must end in .png or .raw: " + command.output);

  // Must precede drawing: effects are handed global tables such as RingTable.
  ComputeLookupTables();
  FxInputs inputs;
  inputs.picture = command.inPicture.empty() ? MakeTestPicture() : LoadTga(command.inPicture.c_str());
  inputs.texture = command.texture.empty() ? MakeTestTexture() : LoadTga(command.texture.c_str());

  // Effects may leave pixels untouched, and blur relies on a frame of zeros. Both buffers are
  // cleared because ripple returns the work buffer.
  FillFrame(0);
  FillWork(0);
  const uint32_t* drawn = DrawFxEffect(command, inputs);
  if (png) {
    // This Picture only borrows the global buffer, so it must not go to FreePicture.
    WritePng(command.output.c_str(), Picture{FrameWidth, FrameHeight, const_cast<uint32_t*>(drawn)});
  } else {
    WriteWholeFileOrFail(command.output.c_str(), drawn, FrameBytes);
  }
  FreePicture(&inputs.picture);
  FreePicture(&inputs.texture);
  return 0;
}
