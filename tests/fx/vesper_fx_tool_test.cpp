// The vesper-fx tool: every effect draws, its raw bytes are what the effect
// routines give for the same inputs, its PNGs open in other programs with the
// same pixels, and caller errors get a message and a non-zero status.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/frame_buffer.h"
#include "formats/tga_reader.h"
#include "formats/tga_writer.h"
#include "fx/ripple.h"
#include "fx/roto_zoom.h"
#include "fx/warp_grid.h"
#include "fx/ray_casters.h"
#include "fx_fixtures.h"
#include "support/scratch_dir.h"

namespace {

// Each name is used both as the tool's first argument and as the entry looked for in its help
// text.
const char* const AllEffects[] = {"scaled", "additive", "keyed",  "hline", "blur",   "rotozoom", "tunnel",
                                  "plane",  "sinewarp", "rings",  "bands", "ripple", "polar"};

// Standard error is joined to standard output, so the caller finds error messages in the same
// string as normal output. The arguments go into the command line unquoted, so they must contain
// nothing the shell would treat specially.
int RunFx(const std::string& arguments, std::string* output = nullptr) {
  std::ostringstream command;
  command << testsupport::ToolPath("vesper-fx") << " " << arguments << " 2>&1";
  return testsupport::RunCommand(command.str(), output);
}

// Copies the pixels in memory order, which is how the tool's raw files are compared. The pointer
// must lead to a full frame of FrameBytes bytes.
std::vector<uint8_t> FrameBytesOf(const uint32_t* pixels) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels);
  return std::vector<uint8_t>(bytes, bytes + FrameBytes);
}

class VesperFxEffect : public testing::TestWithParam<const char*> {};

TEST_P(VesperFxEffect, DrawsAndItsPngHoldsTheRawPixels) {
  const char* effect = GetParam();
  {
    std::string help;
    ASSERT_EQ(RunFx("--help", &help), 0);
    // The two spaces before the name and the colon after it keep a mention elsewhere in the help
    // from counting as the entry.
    EXPECT_NE(help.find(std::string("  ") + effect + ":"), std::string::npos);
    std::string output;
    ASSERT_EQ(RunFx(std::string(effect) + " -o out.raw", &output), 0) << output;
    // The PNG comes from a second run, so the comparison below also needs the effect to draw the
    // same frame each time.
    ASSERT_EQ(RunFx(std::string(effect) + " -o out.png", &output), 0) << output;
    const std::vector<uint8_t> raw = testsupport::ReadFileBytes("out.raw");
    ASSERT_EQ(raw.size(), static_cast<size_t>(FrameBytes));
    size_t lit = 0;
    // This counts non-zero bytes, not pixels, out of four per pixel.
    for (uint8_t b : raw) lit += b != 0;
    EXPECT_GT(lit, 1000u) << "the effect drew next to nothing";

    // Debian's Python with PIL reads the PNG back as R, G, B bytes.
    std::string rgb;
    // The script's own assert makes Python exit with a non-zero status on a wrong size or mode.
    // Writing to stdout.buffer sends the bytes without text conversion, and standard error is not
    // joined here, so no message can mix with the pixels.
    ASSERT_EQ(testsupport::RunCommand(
                  "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open('out.png'); "
                  "assert im.size == (320, 200) and im.mode == 'RGB'; sys.stdout.buffer.write(im.tobytes())\"",
                  &rgb),
              0);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(FramePixels * 3));
    for (int n = 0; n < FramePixels; ++n) {
      // Raw pixels lie in memory as B, G, R and a fourth byte, so red is at offset 2: for n = 1,
      // rgb[3] is compared with raw[6]. The cast matters where char is signed, as 0xFF would
      // otherwise be -1 and not 255.
      ASSERT_EQ(static_cast<uint8_t>(rgb[n * 3 + 0]), raw[n * 4 + 2]) << n;
      ASSERT_EQ(static_cast<uint8_t>(rgb[n * 3 + 1]), raw[n * 4 + 1]) << n;
      ASSERT_EQ(static_cast<uint8_t>(rgb[n * 3 + 2]), raw[n * 4 + 0]) << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllEffects, VesperFxEffect, testing::ValuesIn(AllEffects));

TEST(VesperFxTool, RawBytesMatchTheEffectRoutines) {
  fxtest::ComputeTablesOnce();
  fxtest::OwnedPicture picture = fxtest::MakeOwned(320, 200, fxtest::CoordinatePixel);
  fxtest::OwnedPicture texture = fxtest::MakeOwned(256, 256, fxtest::TexturePixel);
  WriteTga("picture.tga", picture.picture);
  WriteTga("texture.tga", texture.picture);
  // What the tool reads back: the TGA drops the fourth byte.
  Picture readPicture = LoadTga("picture.tga");
  // The expected frames are drawn from these reloaded pictures, because the ones in memory still
  // have their fourth bytes.
  Picture readTexture = LoadTga("texture.tga");

  // Integers are reduced as a call would: angle 0x140 is 64, zoom 320 is 64.
  ASSERT_EQ(RunFx("rotozoom angle=0x140 zoom=320 --in picture.tga -o roto.raw"), 0);
  // At angle 64 and zoom 64 columns 0 to 60 and 260 to 319 are not drawn, so they match only if
  // both sides start from black.
  FillFrame(0);
  RotoZoom(readPicture.pixels, 64, 64);
  EXPECT_EQ(testsupport::ReadFileBytes("roto.raw"), FrameBytesOf(FrameBuffer));

  // Modulo 256, -3 becomes 253 and 300 becomes 44.
  ASSERT_EQ(RunFx("ripple a=-3 b=300 c=7 --in picture.tga -o ripple.raw"), 0);
  // RippleDistort spares the last column and row, so these must be 0 here as in the tool's output.
  // Its result is in WorkBuffer, not in FrameBuffer.
  FillWork(0);
  RippleDistort(readPicture.pixels, 253, 44, 7);
  EXPECT_EQ(testsupport::ReadFileBytes("ripple.raw"), FrameBytesOf(WorkBuffer));

  ASSERT_EQ(RunFx("tunnel eye=1.5,-2.25,300 angles=0.1,-0.2,0.3 --texture texture.tga -o tunnel.raw"), 0);
  FillFrame(0);
  // A ray that misses the tunnel leaves its cell's shade alone, so values from an earlier test
  // could otherwise reach the picture.
  for (WarpCell& cell : WarpGrid) cell = WarpCell{0, 0, 0, 0};
  // The caster fills WarpGrid and the renderer reads it, so this order is required.
  CastTunnelGrid(MakeVector(1.5f, -2.25f, 300.0f), MatRotateXYZ(MatIdentity(), MakeVector(0.1f, -0.2f, 0.3f)));
  RenderWarpGrid(readTexture);
  EXPECT_EQ(testsupport::ReadFileBytes("tunnel.raw"), FrameBytesOf(FrameBuffer));

  // Pictures from LoadTga are released by hand, unlike the OwnedPicture ones.
  FreePicture(&readPicture);
  FreePicture(&readTexture);
}

TEST(VesperFxTool, CallerErrorsGetAMessageNotACrash) {
  fxtest::OwnedPicture small = fxtest::MakeOwned(64, 64, fxtest::TexturePixel);
  WriteTga("small.tga", small.picture);
  // The message need only occur somewhere in the output, so the wording around it may change.
  struct Case {
    const char* arguments;
    const char* message;
  };
  // Zoom 256 fails like zoom 0 because integers are reduced to eight bits first; 320 is accepted
  // above as 64. The positions c1=320,10 and c2=10,200 are each one past the last column or row.
  const Case cases[] = {
      {"rotozoom zoom=0 -o x.png", "zoom must be 1 to 255"},
      {"rotozoom zoom=256 -o x.png", "zoom must be 1 to 255"},
      {"rings c1=320,10 -o x.png", "c1=320,10 is off the screen"},
      {"bands c2=10,200 -o x.png", "c2=10,200 is off the screen"},
      {"polar points=0,0,0,0,0,0,0,201 -o x.png", "past the polar table"},
      {"rings c1=5 -o x.png", "needs 2 values"},
      {"tunnel eye=1,2 -o x.png", "needs 3 values"},
      {"tunnel eye=1,nan,2 -o x.png", "finite decimals"},
      {"scaled brightness=12z -o x.png", "is not an integer"},
      {"scaled zoom=3 -o x.png", "has no parameter zoom"},
      {"scaled x=1 x=2 -o x.png", "given twice"},
      {"swirl -o x.png", "unknown effect swirl"},
      {"scaled -o x.bmp", "must end in .png or .raw"},
      {"scaled", "no output given"},
      {"-o x.png", "no effect given"},
      {"rotozoom --in small.tga -o x.png", "must be 320 x 200 pixels, not 64 x 64"},
      {"tunnel --texture small.tga -o x.png", "must be 256 x 256 pixels, not 64 x 64"},
      {"tunnel --texture missing.tga -o x.png", "cannot open \"missing.tga\" for reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string output;
    const int status = RunFx(c.arguments, &output);
    EXPECT_NE(status, 0);
    // A shell reports a process killed by a signal as 128 plus the signal number, such as 139 for
    // a segmentation fault, so a status from 1 to 127 is an ordinary error exit.
    EXPECT_LT(status, 128) << "the tool crashed";
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    // A refused call must not leave an output file. The cases share one directory, so a file left
    // by one would fail the later ones too.
    EXPECT_FALSE(testsupport::FileExists("x.png"));
  }
}

}  // namespace
