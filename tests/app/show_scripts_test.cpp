// The scene scripts on their own, on assets loaded from a small datafile: the frames
// where a scene ends or flashes, and the counters that move on regardless.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/program_handles.h"
#include "app/scene_scripts.h"
#include "app/show_assets.h"
#include "app/show_loading.h"
#include "app/show_random.h"
#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "base/frame_buffer.h"
#include "display/display.h"
#include "display/display_settings.h"
#include "fx/blits.h"
#include "fx/sine_warp.h"
#include "fx/warp_grid.h"
#include "scene/scene_render.h"
#include "show_fixture.h"

namespace {

std::vector<uint32_t> Frame() { return std::vector<uint32_t>(FrameBuffer, FrameBuffer + FramePixels); }

bool AllWhite() {
  return std::all_of(FrameBuffer, FrameBuffer + FramePixels, [](uint32_t pixel) { return pixel == 0xFFFFFFFFu; });
}
bool AllBlack() {
  return std::all_of(FrameBuffer, FrameBuffer + FramePixels, [](uint32_t pixel) { return pixel == 0; });
}

// One frame as the frame loop draws it: a black clear, then the script.
std::vector<uint32_t> Draw(int scene, uint16_t order, uint16_t row) {
  FillFrame(0);
  ClearFrameRandoms();
  DrawScene(scene, order, row);
  return Frame();
}

class SceneScripts : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    showtest::WriteShowDatafile();
    DisplaySettings display;
    display.backend = DisplayBackend::Headless;
    SetDisplaySettings(display);
    OpenDisplay(320, 200, &MainWindow);
    UnpackDatafile("Vesper.dat", "temp.dat", MainWindow);
    LoadShowAssets(ArchiveOpen("temp.dat"));
  }
  static void TearDownTestSuite() {
    ReleaseShowAssets();
    ArchiveForgetAll();
  }
  void SetUp() override { ResetShowRandom(); }
};

TEST_F(SceneScripts, TheGreyRectanglesLastFrameTurnsTheWorkBufferWithoutRefillingIt) {
  StartScene(3);
  Draw(3, 6, 0);
  EXPECT_EQ(WorkBuffer[0], 0xFFFFFFFFu);  // 255 - 4 x 0 in every byte
  FillWork(0x77);
  const std::vector<uint32_t> last = Draw(3, 7, 10);
  EXPECT_EQ(WorkBuffer[0], 0x77777777u);
  EXPECT_EQ(last[100 * 320 + 160] & 0xFFFFFFu, 0x777777u);
}

TEST_F(SceneScripts, TheWarpedGridsLastFrameStillRendersSpin1AtFrame128PlusRow) {
  StartScene(8);
  const std::vector<uint32_t> drawn = Draw(8, 16, 5);
  FillFrame(0);
  SineWarpGrid(0, 0);
  RenderWarpGrid(Pictures[PictureGrid]);
  RenderScene(Scenes[ModelSpin1], 0, 133, FrameBuffer);
  EXPECT_EQ(drawn, Frame());
  FillFrame(0);
  SineWarpGrid(0, 0);
  RenderWarpGrid(Pictures[PictureGrid]);
  RenderScene(Scenes[ModelSpin1], 0, 5, FrameBuffer);
  EXPECT_NE(drawn, Frame());  // the frame number shows
}

TEST_F(SceneScripts, PolarFlashRowsAreWhiteAloneAndTheCountersMoveOn) {
  for (uint16_t row : {8, 24, 40, 56}) {
    StartScene(10);
    Draw(10, 18, row);
    EXPECT_TRUE(AllWhite()) << "row " << row;
    const std::vector<uint32_t> afterFlash = Draw(10, 18, static_cast<uint16_t>(row + 1));
    StartScene(10);
    Draw(10, 18, static_cast<uint16_t>(row - 1));
    EXPECT_EQ(afterFlash, Draw(10, 18, static_cast<uint16_t>(row + 1))) << "row " << row;
  }
}

TEST_F(SceneScripts, FlashesFallOnTheirRowsOnly) {
  struct Case {
    int scene;
    uint16_t order, row;
    bool white;
  };
  const Case cases[] = {
      {4, 7, 0, true},    {4, 7, 1, true},    {4, 7, 33, true},   {4, 7, 2, false},
      {5, 8, 37, true},   {5, 8, 47, false},  {6, 9, 9, true},    {6, 9, 10, false},
      {9, 17, 49, true},  {9, 17, 48, false}, {9, 16, 49, false},
      {11, 23, 49, false},  // the band interference has no flashes, in its second order too
      {13, 28, 49, true}, {13, 28, 50, false}, {15, 34, 49, true}, {15, 33, 49, false},
  };
  for (const Case& c : cases) {
    StartScene(c.scene);
    Draw(c.scene, c.order, c.row);
    EXPECT_EQ(AllWhite(), c.white) << "scene " << c.scene << " order " << c.order << " row " << c.row;
  }
}

TEST_F(SceneScripts, WordsPastRow63DrawNothing) {
  StartScene(13);
  Draw(13, 28, 64);
  EXPECT_TRUE(AllBlack());
  Draw(13, 28, 40);
  EXPECT_FALSE(AllBlack());
}

TEST_F(SceneScripts, TheParticlesLastFrameRendersButShowsNoCredits) {
  StartScene(14);
  Draw(14, 32, 40);
  EXPECT_EQ(CurrentFrameRandoms().count, 4u);
  const std::vector<uint32_t> last = Draw(14, 33, 40);
  EXPECT_EQ(CurrentFrameRandoms().count, 0u);
  FillFrame(0);
  RenderScene(Scenes[ModelParticle], 0, 4 * 64 + 40, FrameBuffer);
  EXPECT_EQ(last, Frame());
  EXPECT_FALSE(AllBlack());
}

TEST_F(SceneScripts, NotFactShowsOnRow8OfTheSpheresSecondOrderOnly) {
  StartScene(15);
  const std::vector<uint32_t> withWords = Draw(15, 34, 8);
  FillFrame(0);
  Scenes[ModelSphere].wobblePhase = 72;
  RenderScene(Scenes[ModelSphere], 0, 72, FrameBuffer);
  EXPECT_NE(withWords, Frame());
  BlitKeyed(Pictures[PictureNotFact], 0, 0, 0);
  EXPECT_EQ(withWords, Frame());
}

// Each 0.02 step is made in double and rounded once to single; single steps drift apart.
TEST_F(SceneScripts, TunnelAnglesStepInDoublePrecision) {
  EyePosition = MakeVector(0, 0, 0);
  EyeAngles = MakeVector(0, 0, 0);
  StartScene(7);
  float x = 0, z = 0, singleX = 0;
  int framesApart = 0;
  for (int frame = 0; frame < 200; ++frame) {
    Draw(7, 10, 0);
    x = static_cast<float>(static_cast<double>(x) - 0.02);
    z = static_cast<float>(static_cast<double>(z) + 0.02);
    singleX = singleX - 0.02f;
    ASSERT_EQ(EyeAngles.x, x) << "frame " << frame;
    ASSERT_EQ(EyeAngles.z, z) << "frame " << frame;
    if (singleX != x) ++framesApart;
  }
  EXPECT_GT(framesApart, 0);
  EXPECT_EQ(EyePosition.z, -60.0f * 200);
}

TEST_F(SceneScripts, ThePlaneStartsFromTheOriginAgain) {
  EyePosition = MakeVector(5, 6, 7);
  EyeAngles = MakeVector(1, 2, 3);
  StartScene(12);
  Draw(12, 24, 1);
  EXPECT_EQ(EyePosition.x, -1.0f);
  EXPECT_EQ(EyePosition.y, 0.0f);
  EXPECT_EQ(EyePosition.z, -1.0f);
  EXPECT_EQ(EyeAngles.y, static_cast<float>(-0.02));
}

// A full-screen image of another size is left out rather than read past its end.
TEST_F(SceneScripts, AFullScreenImageOfAnotherSizeIsLeftOut) {
  Picture small = MakePicture(100, 100);
  std::swap(small, Pictures[PictureInterf1]);
  StartScene(9);
  Draw(9, 16, 0);
  EXPECT_TRUE(AllBlack());
  std::swap(small, Pictures[PictureInterf1]);
  FreePicture(&small);
  Draw(9, 16, 0);
  EXPECT_FALSE(AllBlack());
}

TEST_F(SceneScripts, ShakingRepeatsFromRunToRun) {
  std::vector<uint32_t> first, second;
  for (std::vector<uint32_t>* run : {&first, &second}) {
    ResetShowRandom();
    for (uint16_t row = 0; row < 64; ++row) {
      Draw(1, 0, row);
      run->insert(run->end(), CurrentFrameRandoms().values, CurrentFrameRandoms().values + CurrentFrameRandoms().count);
    }
  }
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.size(), 128u);
  EXPECT_GT(std::count(first.begin(), first.end(), 3u), 0);
}

}  // namespace
