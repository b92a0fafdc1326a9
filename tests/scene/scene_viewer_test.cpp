/*
 * Runs the vesper-scene command and checks what it leaves behind: raw pixels, PNG headers, exit
 * statuses and messages. The fixture writes the model and the texture into the working directory,
 * and the commands name them by relative path, so test and tool must share that folder. For raw
 * output the test also builds and draws the same scene in its own process and compares the two
 * frames byte for byte, which means the settings made here have to mirror the command's options.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/frame_buffer.h"
#include "formats/picture.h"
#include "formats/tga_writer.h"
#include "scene/scene_build.h"
#include "scene/scene_render.h"
#include "scene_fixture.h"
#include "support/scratch_dir.h"

namespace {

using namespace scenetest;
using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;

// Two squares, one of them moving and turning, a camera; written with the model writer.
void WriteTestScene(const char* fileName) {
  Model* model = StartModel(0, 20);
  AddMaterial(model, "Front");
  AddMaterial(model, "Back");
  AddSquare(model, "Near", 0, 0, 20, 10, "Front");
  AddSquare(model, "Far", 5, 5, 40, 30, "Back");
  ModelTrack* near = AddStillNode(model, "Near", 0);
  // The keys stand at frames 0 and 20, so frame 12 of the raw comparison falls between them and
  // takes in interpolated position and rotation, not just stored keys.
  SetPositionKeys(model, near, {{0, 0, 0, 0}, {20, 6, -3, 5}});
  SetRotationKeys(model, near, {{0, 0, 0, 0, 1}, {20, 1.0f, 0, 0, 1}});
  AddStillNode(model, "Far", 1);
  AddCamera(model, "Camera01", 2, {0, 0, -10}, {0, 0, 20}, 50);
  WriteModel(model, fileName);
}

void WriteStripes(const char* fileName) {
  Picture picture = MakePicture(256, 256);
  // n / 16 changes parity after 16 pixels: 0 to 15 get 0x000080FF, 16 to 31 get 0x00FF8000. The
  // width 256 is a multiple of 32, so the rows start alike and the stripes stand upright.
  for (int n = 0; n < 256 * 256; ++n) picture.pixels[n] = (n / 16) % 2 ? 0x00FF8000 : 0x000080FF;
  WriteTga(fileName, picture);
  FreePicture(&picture);
}

std::string Tool() { return testsupport::ToolPath("vesper-scene"); }

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::vector<uint8_t>& png) {
  auto be32 = [&](size_t at) {
    // PNG numbers are big-endian. The signature takes 8 bytes and the IHDR chunk's length and type
    // 8 more, so the width starts at 16 and the height at 20; bytes 00 00 01 40 give 320.
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
  };
  EXPECT_GE(png.size(), 24u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  return {be32(16), be32(20)};
}

// The scratch folder lasts as long as the process, so the input files are written again before a
// case in case several cases run in one process.
class SceneViewer : public testing::Test {
 protected:
  void SetUp() override {
    WriteTestScene("test.3ds");
    WriteStripes("stripes.tga");
  }
};

// The raw output is the frame buffer the show's own calls give.
TEST_F(SceneViewer, RawFrameMatchesRenderScene) {
  for (const char* extra : {"", " --glow", " --wobble 40"}) {
    std::string output;
    const std::string command = Tool() + " test.3ds --texture 0=stripes.tga --texture 1=stripes.tga --frame 12" +
                                extra + " -o frame.raw";
    ASSERT_EQ(RunCommand(command, &output), 0) << command << "\n" << output;
    const std::vector<uint8_t> raw = ReadFileBytes("frame.raw");
    ASSERT_EQ(raw.size(), size_t(FrameBytes));

    // Being static, the scene is shared by the three passes: a pass has to build it, set its state
    // and release it before the next one starts.
    static Scene scene;
    ASSERT_TRUE(BuildScene(scene, "test.3ds"));
    LoadSceneTexture(scene, "stripes.tga", 0);
    LoadSceneTexture(scene, "stripes.tga", 1);
    // Both switches are assigned in all passes, not just turned on where needed, so the glow of
    // the second pass is not left to the third.
    scene.glowOn = std::strcmp(extra, " --glow") == 0;
    scene.wobbleOn = std::strcmp(extra, " --wobble 40") == 0;
    scene.wobblePhase = 40;
    // This is the index of the last point, not a count: the loop includes k = 100 and fills 101
    // points.
    LastGlowPoint = 100;
    for (int k = 0; k <= 100; ++k) {
      // The 12 is the frame number from the command line; change both together. For k = 0 the
      // point is about (-5.59, -15.14, 13.51). The sums are done in double and narrowed at the
      // end, since a different rounding could show in the bytewise comparison.
      GlowPoints[k] = MakeVector(static_cast<float>(20 * std::sin(12 / 2.0 + k)),
                                 static_cast<float>(20 * std::sin(12 / 3.0 + k)),
                                 static_cast<float>(20 * std::sin(12 / 5.0 + k / 2.0)));
    }
    // RenderScene draws into the global buffer, which still holds the previous pass's picture.
    // Clearing it also lets the count below take nonzero pixels as drawn ones.
    FillFrame(0);
    RenderScene(scene, 0, 12, FrameBuffer);
    ReleaseScene(scene);
    EXPECT_EQ(std::memcmp(raw.data(), FrameBuffer, FrameBytes), 0) << extra;
    // Two black frames would also compare equal, so the picture must hold more than 1000 nonzero
    // pixels as well.
    int lit = 0;
    for (int n = 0; n < FramePixels; ++n) lit += FrameBuffer[n] != 0;
    EXPECT_GT(lit, 1000) << extra;
  }
}

TEST_F(SceneViewer, PngOfOneFrameAndOfAStrip) {
  std::string output;
  ASSERT_EQ(RunCommand(Tool() + " test.3ds -o one.png", &output), 0) << output;
  EXPECT_EQ(PngSize(ReadFileBytes("one.png")), std::make_pair(320u, 200u));
  // The range includes both ends: 3..7 is five frames, side by side in a strip 1600 pixels wide
  // and 200 high.
  ASSERT_EQ(RunCommand(Tool() + " test.3ds --texture 1=stripes.tga --frames 3..7 -o strip.png", &output), 0)
      << output;
  EXPECT_EQ(PngSize(ReadFileBytes("strip.png")), std::make_pair(5 * 320u, 200u));
}

TEST_F(SceneViewer, Refusals) {
  // This model has geometry but no camera, which makes it a readable file that still ends with
  // status 1; status 2 is expected where a named file is missing.
  Model* model = StartModel();
  AddSquare(model, "Lonely", 0, 0, 10, 1);
  WriteModel(model, "nocamera.3ds");
  // The range 0..100 holds 101 frames, one over the limit, and slot 256 is one past the last.
  const struct {
    const char* arguments;
    int status;
    const char* says;  // in standard output and error together
  } cases[] = {
      {"", 1, "no scene file given"},
      {"test.3ds", 1, "no output given"},
      {"test.3ds -o x.bmp", 1, "must end in .png or .raw"},
      {"test.3ds --frames 0..3 -o x.raw", 1, "a .raw output holds one frame"},
      {"test.3ds --frames 9..3 -o x.png", 1, "runs backwards"},
      {"test.3ds --frames 0..100 -o x.png", 1, "more than 100 frames"},
      {"test.3ds --camera 1 -o x.png", 1, "there is no camera 1"},
      {"test.3ds --texture 256=stripes.tga -o x.png", 1, "a texture slot must be a whole number from 0 to 255"},
      {"test.3ds --wobble -1 -o x.png", 1, "the wobble phase must be"},
      {"test.3ds --frame 3 --frame 4 -o x.png", 1, "give one --frame or --frames"},
      {"test.3ds --bogus -o x.png", 1, "unknown option \"--bogus\""},
      {"missing.3ds -o x.png", 2, "\xBB ERROR! Can't open .3DS file!"},
      {"test.3ds --texture 0=missing.tga -o x.png", 2, "missing.tga"},
      {"nocamera.3ds -o x.png", 1, "*** No cameras in mesh!"},
  };
  for (const auto& c : cases) {
    std::string output;
    const int status = RunCommand(Tool() + " " + c.arguments + " 2>&1", &output);
    EXPECT_EQ(status, c.status) << c.arguments << "\n" << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.arguments << "\n" << output;
    // The rows share one folder, so an output left by one refused run would fail the rows after it
    // too.
    EXPECT_FALSE(FileExists("x.png")) << c.arguments;
    EXPECT_FALSE(FileExists("x.raw")) << c.arguments;
  }
  std::string help;
  EXPECT_EQ(RunCommand(Tool() + " --help", &help), 0);
  EXPECT_NE(help.find("--frames A..B"), std::string::npos);
}

// A texture of the wrong size is reported and its faces are left out.
TEST_F(SceneViewer, WrongSizedTexture) {
  Picture small = MakePicture(64, 64);
  // White serves as a marker: the loop at the end looks for this exact value to tell whether the
  // rejected texture reached the frame.
  for (int n = 0; n < 64 * 64; ++n) small.pixels[n] = 0x00FFFFFF;
  WriteTga("small.tga", small);
  FreePicture(&small);
  std::string output;
  // Status 0 is required here: a texture of the wrong size gives a message, while a missing one
  // ends the run with status 2.
  ASSERT_EQ(RunCommand(Tool() + " test.3ds --texture 0=small.tga --frame 0 -o frame.raw 2>&1", &output), 0);
  EXPECT_NE(output.find("\"small.tga\" is 64 x 64, not 256 x 256; faces of slot 0 are not drawn"), std::string::npos)
      << output;
  const std::vector<uint8_t> raw = ReadFileBytes("frame.raw");
  const uint32_t* pixels = reinterpret_cast<const uint32_t*>(raw.data());
  // ASSERT stops at the first white pixel instead of reporting a failure for each one.
  for (int n = 0; n < FramePixels; ++n) ASSERT_NE(pixels[n], 0x00FFFFFFu) << n;
}

}  // namespace
