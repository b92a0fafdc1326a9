// The scene scripts on their own, on assets loaded from a small datafile: the frames
// where a scene ends or flashes, and the counters that move on regardless.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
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
#include "formats/tga_reader.h"
#include "scene/scene_build.h"
#include "scene/scene_render.h"
#include "show_expectations.h"
#include "show_fixture.h"

namespace {

std::vector<uint32_t> Frame() { return std::vector<uint32_t>(FrameBuffer, FrameBuffer + FramePixels); }

bool AllWhite() {
  return std::all_of(FrameBuffer, FrameBuffer + FramePixels, [](uint32_t pixel) { return pixel == 0xFFFFFFFFu; });
}
bool AllBlack() {
  return std::all_of(FrameBuffer, FrameBuffer + FramePixels, [](uint32_t pixel) { return pixel == 0; });
}

// One frame as the frame loop draws it: a black clear, then the script, with its
// flashes after the pacing wait where they come after it.
std::vector<uint32_t> Draw(int scene, uint16_t order, uint16_t row) {
  FillFrame(0);
  ClearFrameRandoms();
  DrawScene(scene, order, row);
  DrawSceneFlashes(scene, order, row);
  return Frame();
}

class SceneScripts : public showtest::LoadedShowTest {};

// Where the title's halves are in a frame, found by trying every place the scene may
// shake them to: "ves" at 5 to 9 across and 45 to 49 down, "per" (from row 9) at 165 to
// 169 across and 45 to 49 down. Each place that gives the whole frame is listed.
struct TitlePlace {
  int x1, y1, x2, y2;  // x2 and y2 are 0 without the second half
  bool operator==(const TitlePlace&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TitlePlace& p) {
  return out << "ves at (" << p.x1 << ", " << p.y1 << "), per at (" << p.x2 << ", " << p.y2 << ")";
}

std::vector<TitlePlace> TitlePlacesIn(const std::vector<uint32_t>& frame, bool secondHalf) {
  std::vector<TitlePlace> found;
  for (int y1 = 45; y1 <= 49; ++y1) {
    for (int x1 = 5; x1 <= 9; ++x1) {
      for (int y2 = secondHalf ? 45 : 0; y2 <= (secondHalf ? 49 : 0); ++y2) {
        for (int x2 = secondHalf ? 165 : 0; x2 <= (secondHalf ? 169 : 0); ++x2) {
          FillFrame(0);
          BlitScaled(Pictures[PictureTitle1], static_cast<int16_t>(x1), static_cast<int16_t>(y1), 255);
          if (secondHalf) BlitScaled(Pictures[PictureTitle2], static_cast<int16_t>(x2), static_cast<int16_t>(y2), 255);
          if (Frame() == frame) found.push_back({x1, y1, x2, y2});
        }
      }
    }
  }
  return found;
}

// The title's halves are found in their ranges, and where the drawn values put them:
// of each pair the first value is y and the second x.
TEST_F(SceneScripts, TheTitleIsShakenWithinItsRangeByTheDrawnValues) {
  for (const uint16_t row : {5, 8, 10, 40}) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      StartScene(6);
      const std::vector<uint32_t> drawn = Draw(6, 9, row);
      const FrameRandoms values = CurrentFrameRandoms();
      const bool secondHalf = row > 8;
      ASSERT_EQ(values.count, secondHalf ? 4u : 2u) << "row " << row;
      const std::vector<TitlePlace> places = TitlePlacesIn(drawn, secondHalf);
      ASSERT_EQ(places.size(), 1u) << "row " << row;
      const auto value = [&values](int i) { return static_cast<int>(values.values[i]); };
      const TitlePlace fromValues{5 + value(1), 45 + value(0), secondHalf ? 165 + value(3) : 0,
                                  secondHalf ? 45 + value(2) : 0};
      EXPECT_EQ(places[0], fromValues) << "row " << row;
    }
  }
}

TEST_F(SceneScripts, TheGreyRectanglesLastFrameTurnsTheWorkBufferWithoutRefillingIt) {
  StartScene(3);
  Draw(3, 6, 0);
  EXPECT_EQ(WorkBuffer[0], 0xFFFFFFFFu);  // 255 - 4 x 0 in every byte
  FillWork(0x77);
  const std::vector<uint32_t> last = Draw(3, 7, 10);
  EXPECT_EQ(WorkBuffer[0], 0x77777777u);
  EXPECT_EQ(last[100 * 320 + 160] & 0xFFFFFFu, 0x777777u);
}

// The frame that ends the scene (order 16) draws spin1 at frame 128 + row, unblurred:
// the same picture as frame number 133 reached from order 14, and not frame 5's.
TEST_F(SceneScripts, TheWarpedGridsLastFrameStillRendersSpin1AtFrame128PlusRow) {
  StartScene(8);
  const std::vector<uint32_t> last = Draw(8, 16, 5);
  StartScene(8);
  EXPECT_EQ(last, Draw(8, 14, 133));
  StartScene(8);
  EXPECT_NE(last, Draw(8, 14, 5));  // the frame number shows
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

// Every row of every order of every scene, drawn in turn from the scene's start:
// the frame is all white exactly on the flash rows. Scene 19 is left to the exact
// frames of the whole-show test (its first row is white all over by design).
TEST_F(SceneScripts, EveryFlashRowOfEverySceneAndNoOther) {
  for (int scene = 1; scene <= 18; ++scene) {
    const uint16_t first = scene == 1 ? 0 : showtest::EndOrders[scene - 2];
    const uint16_t rows = scene == 18 ? 256 : 64;  // the fly-through counts four steps a row
    StartScene(scene);
    for (uint16_t order = first; order <= showtest::EndOrders[scene - 1]; ++order) {
      for (uint16_t row = 0; row < rows; ++row) {
        Draw(scene, order, row);
        const bool expected = showtest::Flashes(scene, order, row);
        EXPECT_EQ(AllWhite(), expected) << "scene " << scene << " order " << order << " row " << row;
      }
    }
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

// After 17 frames (n = 0 to 16) the eye is at (Sin(64), Sin(16), -60 x 17) and has
// turned by 17 steps of 0.02, each made in double and rounded once to single
// (single-precision steps would give -0.34000000358).
TEST_F(SceneScripts, TheTunnelsEyeAfterSeventeenFrames) {
  EyePosition = MakeVector(0, 0, 0);
  EyeAngles = MakeVector(0, 0, 0);
  StartScene(7);
  for (int frame = 0; frame < 17; ++frame) Draw(7, 10, 0);
  EXPECT_EQ(EyePosition.x, 64.0f);
  EXPECT_EQ(EyePosition.y, 24.0f);
  EXPECT_EQ(EyePosition.z, -1020.0f);
  EXPECT_EQ(EyeAngles.x, -0.3400000333786011f);
  EXPECT_EQ(EyeAngles.y, 0.0f);
  EXPECT_EQ(EyeAngles.z, 0.3400000333786011f);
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

// The shaken pictures land where the drawn values put them: of each pair, the first
// value is y and the second x. Each frame is compared with the blits at those offsets.
TEST_F(SceneScripts, ShakenPicturesLandAtTheirDrawnOffsetsYFirst) {
  struct Case {
    int scene;
    uint16_t order, row;
  };
  const Case cases[] = {{1, 0, 0}, {1, 2, 10}, {1, 3, 63}, {2, 4, 20}, {2, 5, 30}, {6, 9, 5}, {6, 9, 8}, {6, 9, 9}, {6, 9, 40}};
  int pairsApart = 0;
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 4; ++repeat) {
      StartScene(c.scene);
      const std::vector<uint32_t> drawn = Draw(c.scene, c.order, c.row);
      const FrameRandoms values = CurrentFrameRandoms();
      ASSERT_GE(values.count, 2u);
      const int16_t y = static_cast<int16_t>(values.values[0]), x = static_cast<int16_t>(values.values[1]);
      // The title's second half is shaken from row 9 on, also under row 9's flash.
      if (c.scene == 6) {
        EXPECT_EQ(values.count, c.row > 8 ? 4u : 2u) << "row " << c.row;
      }
      pairsApart += x != y;
      FillFrame(0);
      switch (c.scene) {
        case 1: BlitScaled(Pictures[PictureBoom0 + c.order], x, y, static_cast<uint16_t>(255 - 4 * c.row)); break;
        case 2:
          if (c.order == 4) BlitScaled(Pictures[PictureBrighten], x, y, static_cast<uint16_t>(4 * c.row));
          if (c.order == 5) BlitAdditive(Pictures[PictureBrighten], x, y, static_cast<uint16_t>(4 * c.row));
          break;
        case 6:
          BlitScaled(Pictures[PictureTitle1], static_cast<int16_t>(5 + x), static_cast<int16_t>(45 + y), 255);
          if (c.row > 8) {
            ASSERT_EQ(values.count, 4u);
            BlitScaled(Pictures[PictureTitle2], static_cast<int16_t>(165 + values.values[3]),
                       static_cast<int16_t>(45 + values.values[2]), 255);
          }
          break;
      }
      if (showtest::Flashes(c.scene, c.order, c.row)) FillFrame(255);
      EXPECT_EQ(drawn, Frame()) << "scene " << c.scene << " order " << c.order << " row " << c.row;
    }
  }
  EXPECT_GT(pairsApart, 0) << "no frame told x from y";
}

// The credits: part 1 at (x, y), part 2 at (x, 100 + y) from row 33, keyed on black;
// the pixels outside the particle scene's own are compared.
TEST_F(SceneScripts, CreditsLandAtTheirDrawnOffsetsYFirst) {
  StartScene(14);
  const std::vector<uint32_t> withCredits = Draw(14, 30, 40);
  const FrameRandoms values = CurrentFrameRandoms();
  ASSERT_EQ(values.count, 4u);
  FillFrame(0);
  BlitKeyed(Pictures[PictureCredit3], static_cast<int16_t>(values.values[1]), static_cast<int16_t>(values.values[0]), 0);
  BlitKeyed(Pictures[PictureCredit4], static_cast<int16_t>(values.values[3]),
            static_cast<int16_t>(100 + values.values[2]), 0);
  const std::vector<uint32_t> credits = Frame();
  for (int i = 0; i < FramePixels; ++i) {
    if (credits[i] == 0) continue;
    ASSERT_EQ(withCredits[i], credits[i]) << "pixel " << i % 320 << ", " << i / 320;
  }
}

// Every picture slot and every scene texture slot holds the pixels of its own entry
// (the test datafile gives every entry its own colour), every scene is built from
// its own 3DS entry, with its flags set.
TEST_F(SceneScripts, EverySlotHoldsItsOwnEntry) {
  for (const showtest::SlotEntry& slot : showtest::PictureSlotEntries()) {
    Picture expected = LoadTga((std::string("content/") + slot.entry).c_str());
    const Picture& loaded = Pictures[slot.slot];
    ASSERT_EQ(loaded.width, expected.width) << slot.entry;
    ASSERT_EQ(loaded.height, expected.height) << slot.entry;
    EXPECT_TRUE(std::equal(expected.pixels, expected.pixels + expected.width * expected.height, loaded.pixels))
        << slot.entry;
    FreePicture(&expected);
  }
  for (const showtest::ModelEntries& model : showtest::SceneSlotEntries()) {
    Scene expected{};
    ASSERT_TRUE(BuildScene(expected, (std::string("content/") + model.scene).c_str()));
    const Scene& loaded = Scenes[model.model];
    EXPECT_EQ(SceneObjectCount(loaded), SceneObjectCount(expected)) << model.scene;
    for (int slot = 0; slot < static_cast<int>(std::size(loaded.textureSlots)); ++slot) {
      const TextureSlot& texture = loaded.textureSlots[slot];
      if (slot >= static_cast<int>(model.textures.size())) {
        EXPECT_EQ(texture.pixels, nullptr) << model.scene << " slot " << slot;
        continue;
      }
      Picture picture = LoadTga((std::string("content/") + model.textures[slot]).c_str());
      ASSERT_NE(texture.pixels, nullptr) << model.scene << " slot " << slot;
      EXPECT_TRUE(std::equal(picture.pixels, picture.pixels + 256 * 256, texture.pixels))
          << model.scene << " slot " << slot << " should hold " << model.textures[slot];
      FreePicture(&picture);
    }
    ReleaseScene(expected);
    // The sphere wobbles and the particles glow; no other scene does either.
    EXPECT_EQ(loaded.wobbleOn, model.model == ModelSphere ? 1 : 0) << model.scene;
    EXPECT_EQ(loaded.glowOn, model.model == ModelParticle ? 1 : 0) << model.scene;
  }
}

// Without a usable interf2 the bands show over black: white where the mask is
// clear, black elsewhere, whatever an earlier scene left in the work buffer.
TEST_F(SceneScripts, BandsWithoutInterf2ShowOverBlack) {
  Picture wrongSize = MakePicture(512, 125);
  std::swap(wrongSize, Pictures[PictureInterf2]);
  FillWork(0x77);
  StartScene(11);
  const std::vector<uint32_t> drawn = Draw(11, 22, 0);
  std::swap(wrongSize, Pictures[PictureInterf2]);
  FreePicture(&wrongSize);
  EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](uint32_t p) { return p == 0 || p == 0xFFFFFFFFu; }));
  EXPECT_GT(std::count(drawn.begin(), drawn.end(), 0u), 1000);
  EXPECT_GT(std::count(drawn.begin(), drawn.end(), 0xFFFFFFFFu), 1000);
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

namespace {

// The scenes the frame loop does not clear for draw the same frame over any frame:
// each is drawn from the same state over black and over noise, on rows with and
// without flashes, and with each picture it covers the frame with swapped for one
// of another size (the scene then clears the frame itself).
TEST_F(SceneScripts, ScenesThatCoverTheFrameDrawTheSameOverAnyFrame) {
  struct Case {
    int scene;
    uint16_t order;
    int picture;  // swapped for one of another size in a second round
  };
  const Case cases[] = {{7, 10, PictureTunnel}, {8, 14, PictureGrid},      {9, 16, PictureInterf1},
                        {10, 18, PicturePotential}, {11, 22, PictureInterf2}, {12, 24, PicturePlane}};
  static uint32_t work[FramePixels];
  static WarpCell grid[WarpGridColumns * WarpGridRows];
  for (const Case& c : cases) {
    EXPECT_TRUE(SceneCoversFrame(c.scene)) << c.scene;
    for (bool swapped : {false, true}) {
      Picture other = MakePicture(100, 100);
      if (swapped) std::swap(other, Pictures[c.picture]);
      for (uint16_t row : {0, 8, 33}) {
        SCOPED_TRACE(testing::Message() << "scene " << c.scene << " row " << row << (swapped ? ", picture swapped" : ""));
        const Vector3 eye = EyePosition, angles = EyeAngles;
        std::copy(WorkBuffer, WorkBuffer + FramePixels, work);
        std::copy(std::begin(WarpGrid), std::end(WarpGrid), grid);
        std::vector<uint32_t> frames[2];
        for (int over = 0; over < 2; ++over) {
          EyePosition = eye;
          EyeAngles = angles;
          std::copy(work, work + FramePixels, WorkBuffer);
          std::copy(std::begin(grid), std::end(grid), WarpGrid);
          StartScene(c.scene);
          ResetShowRandom();
          ClearFrameRandoms();
          for (int n = 0; n < FramePixels; ++n) FrameBuffer[n] = over == 0 ? 0u : static_cast<uint32_t>(n) * 2654435761u;
          DrawScene(c.scene, c.order, row);
          DrawSceneFlashes(c.scene, c.order, row);
          frames[over] = Frame();
        }
        EXPECT_TRUE(frames[0] == frames[1]);
      }
      if (swapped) std::swap(other, Pictures[c.picture]);
      FreePicture(&other);
    }
  }
  for (int scene : {1, 3, 13, 14, 15, 19}) EXPECT_FALSE(SceneCoversFrame(scene)) << scene;
}

}  // namespace
