// Every entry the show loads, read from the build's default datafile the way the
// show reads it (unscrambled, extracted through our archive reader into the
// temporary files, then LoadTga and BuildScene): each picture has the size its
// place on the screen needs, each texture tiles without a seam, each scene
// builds with its texture slots and cameras, every camera shows its scene over
// every frame the show draws through it, and scene 13's words read upright when
// the rotation-zoom shows them at angle 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "base/frame_buffer.h"
#include "content_entries.h"
#include "content_support.h"
#include "formats/tga_reader.h"
#include "fx/lookup_tables.h"
#include "fx/roto_zoom.h"
#include "scene/glow_swirl.h"
#include "scene/scene_build.h"
#include "scene/scene_render.h"

namespace {
using namespace contenttest;

// The datafile unpacked and opened once for all the cases of a suite.
class DatafileEntries : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Copies of their own: the cases of other suites may run in the same folder.
    std::filesystem::copy_file(BuildPath("Vesper.dat"), "entries.dat", std::filesystem::copy_options::overwrite_existing);
    UnpackDatafile("entries.dat", "temp.dat", nullptr);
    archive = ArchiveOpen("temp.dat");
  }
  static void TearDownTestSuite() {
    ArchiveForgetAll();
    archive = nullptr;
  }
  void SetUp() override { ASSERT_NE(archive, nullptr) << "the build's Vesper.dat does not open as an archive"; }

  // The entry through the show's own steps into a picture; width 0 when it is missing.
  static Picture LoadPictureEntry(const std::string& entry) {
    ArchiveError = 0;
    ArchiveExtract(entry.c_str(), "temp.tga");
    if (ArchiveError != 0) return Picture{0, 0, nullptr};
    Picture picture = LoadTga("temp.tga");
    std::filesystem::remove("temp.tga");
    return picture;
  }
  static Archive* archive;
};
Archive* DatafileEntries::archive = nullptr;

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 255; }
uint32_t Difference(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (int shift : {0, 8, 16}) sum += static_cast<uint32_t>(std::abs(int(Channel(a, shift)) - int(Channel(b, shift))));
  return sum;
}

TEST_F(DatafileEntries, EveryPictureHasTheSizeItsPlaceOnTheScreenNeeds) {
  for (const PictureRule& rule : PictureRules()) {
    SCOPED_TRACE(rule.entry);
    Picture picture = LoadPictureEntry(rule.entry);
    ASSERT_NE(picture.pixels, nullptr) << "missing from the datafile";
    EXPECT_GE(picture.width, rule.minWidth);
    EXPECT_LE(picture.width, rule.maxWidth);
    EXPECT_GE(picture.height, rule.minHeight);
    EXPECT_LE(picture.height, rule.maxHeight);
    // Something to see: not one flat colour.
    uint32_t lowest = 0xFFFFFF, highest = 0;
    for (int i = 0; i < picture.width * picture.height; ++i) {
      const uint32_t grey = Channel(picture.pixels[i], 0) + Channel(picture.pixels[i], 8) + Channel(picture.pixels[i], 16);
      lowest = std::min(lowest, grey);
      highest = std::max(highest, grey);
    }
    EXPECT_GT(highest - lowest, 90u);
    FreePicture(&picture);
  }
}

// Under a colour key of 0 a pixel is either see-through black or shows; a letter
// pixel that came out nearly black would show as a dark speck, one that came out
// black as a hole. So: plenty of each kind, and nothing shown that is too dark to see.
TEST_F(DatafileEntries, KeyedPicturesAreSeeThroughBlackOrClearlyVisible) {
  for (const PictureRule& rule : PictureRules()) {
    if (!rule.keyed) continue;
    SCOPED_TRACE(rule.entry);
    Picture picture = LoadPictureEntry(rule.entry);
    ASSERT_NE(picture.pixels, nullptr);
    const int count = picture.width * picture.height;
    int clear = 0, dim = 0;
    for (int i = 0; i < count; ++i) {
      const uint32_t p = picture.pixels[i];
      if (p == 0) {
        ++clear;
        continue;
      }
      const uint32_t brightest = std::max(Channel(p, 0), std::max(Channel(p, 8), Channel(p, 16)));
      if (brightest < 16) ++dim;
    }
    EXPECT_GT(clear, count / 3) << "too little of the scene shows through";
    EXPECT_GT(count - clear, count / 50) << "too little lettering";
    EXPECT_EQ(dim, 0) << "pixels that are neither see-through nor visible";
    FreePicture(&picture);
  }
}

// A texture repeats every 256 texels: the step across its edge (column 255 to 0,
// row 255 to 0), taken over the whole edge, must be no harsher than the harshest
// such step between two neighbouring columns or rows inside it.
TEST_F(DatafileEntries, TexturesTileWithoutASeam) {
  for (const PictureRule& rule : PictureRules()) {
    if (rule.minWidth != 256 || rule.maxHeight != 256) continue;
    SCOPED_TRACE(rule.entry);
    Picture picture = LoadPictureEntry(rule.entry);
    ASSERT_EQ(picture.width, 256);
    const auto at = [&](int x, int y) { return picture.pixels[(y & 255) * 256 + (x & 255)]; };
    double harshestColumn = 0, harshestRow = 0, acrossColumns = 0, acrossRows = 0;
    for (int line = 0; line < 256; ++line) {
      double columnStep = 0, rowStep = 0;
      for (int i = 0; i < 256; ++i) {
        columnStep += Difference(at(line, i), at(line + 1, i));
        rowStep += Difference(at(i, line), at(i, line + 1));
      }
      if (line == 255) {
        acrossColumns = columnStep;
        acrossRows = rowStep;
      } else {
        harshestColumn = std::max(harshestColumn, columnStep);
        harshestRow = std::max(harshestRow, rowStep);
      }
    }
    EXPECT_LE(acrossColumns, harshestColumn * 1.05 + 256) << "columns 255 and 0";
    EXPECT_LE(acrossRows, harshestRow * 1.05 + 256) << "rows 255 and 0";
    FreePicture(&picture);
  }
}

Scene BuiltScene;

// A channel's keys reach from frame 0 (or before) to at least the last frame.
bool CoversFrames(const SplineChannel& channel, int lastFrame) {
  return channel.count >= 1 && channel.keys[0].frame == 0 && channel.keys[channel.count - 1].frame >= lastFrame;
}

TEST_F(DatafileEntries, EverySceneBuildsWithItsSlotsCamerasAndFrames) {
  for (const SceneRule& rule : SceneRules()) {
    SCOPED_TRACE(rule.entry);
    Scene& scene = BuiltScene;
    ArchiveError = 0;
    ArchiveExtract(rule.entry.c_str(), "temp.3ds");
    ASSERT_EQ(ArchiveError, 0) << "missing from the datafile";
    ASSERT_TRUE(BuildScene(scene, "temp.3ds"));
    std::filesystem::remove("temp.3ds");
    for (size_t slot = 0; slot < rule.slots.size(); ++slot) {
      ArchiveExtract(rule.slots[slot].c_str(), "temp.tga");
      ASSERT_EQ(ArchiveError, 0) << rule.slots[slot];
      LoadSceneTexture(scene, "temp.tga", static_cast<uint8_t>(slot));
      EXPECT_EQ(scene.textureSlots[slot].width, 256);
      EXPECT_EQ(scene.textureSlots[slot].height, 256);
    }
    std::filesystem::remove("temp.tga");

    // One material per slot, and every face textured by a loaded slot.
    EXPECT_EQ(scene.lastMaterial + 1, static_cast<int>(rule.slots.size()));
    bool animated = false;
    for (int i = 0; i < SceneObjectCount(scene); ++i) {
      const SceneObject& object = scene.objects[i];
      EXPECT_LE(object.lastVertex + 1, SceneVertexCapacity);
      for (int f = 0; f <= object.lastFace; ++f) {
        ASSERT_LT(object.faces[f].material, rule.slots.size()) << "object " << i << " face " << f;
      }
      ASSERT_LT(object.trackIndex, SceneTrackCount(scene));
      const Track& track = scene.tracks[object.trackIndex];
      for (int c : {ChannelPositionX, ChannelPositionY, ChannelPositionZ, ChannelScaleX, ChannelScaleY, ChannelScaleZ}) {
        EXPECT_GE(track.channels[c].count, 1) << "object " << i << " channel " << c;
      }
      EXPECT_GE(track.rotation.count, 1) << "object " << i;
      animated = animated || track.rotation.count > 1 || track.channels[ChannelPositionX].count > 1 ||
                 track.channels[ChannelScaleY].count > 1;
    }
    EXPECT_TRUE(animated) << "no object has keyframes to move by";

    // Each camera used has its position, field of view, roll and target over every frame drawn.
    ASSERT_EQ(scene.lastCamera + 1, rule.cameras);
    for (int c = 0; c < rule.cameras; ++c) {
      const SceneCamera& camera = scene.cameras[c];
      ASSERT_LT(camera.positionTrack, SceneTrackCount(scene)) << "camera " << c;
      ASSERT_LT(camera.targetTrack, SceneTrackCount(scene)) << "camera " << c;
      const Track& eye = scene.tracks[camera.positionTrack];
      const Track& target = scene.tracks[camera.targetTrack];
      for (int axis : {ChannelPositionX, ChannelPositionY, ChannelPositionZ}) {
        EXPECT_TRUE(CoversFrames(eye.channels[axis], rule.lastFrame)) << "camera " << c;
        EXPECT_TRUE(CoversFrames(target.channels[axis], rule.lastFrame)) << "camera " << c;
      }
      EXPECT_TRUE(CoversFrames(eye.channels[ChannelFieldOfView], rule.lastFrame)) << "camera " << c;
      EXPECT_TRUE(CoversFrames(eye.channels[ChannelRoll], rule.lastFrame)) << "camera " << c;
    }
    EXPECT_EQ(scene.firstFrame, 0);
    EXPECT_GE(scene.lastFrame, rule.lastFrame);
    ReleaseScene(scene);
  }
}

// Every camera, every eighth frame and the last: the scene is in view and takes
// the share of the screen it should (a camera inside an object fills it, one
// looking away shows nothing); the particle camera looks at the origin, where the
// glow points swirl, from far enough away that they all stay in front of it.
TEST_F(DatafileEntries, EveryCameraShowsItsSceneOverEveryFrameDrawn) {
  for (const SceneRule& rule : SceneRules()) {
    SCOPED_TRACE(rule.entry);
    Scene& scene = BuiltScene;
    ArchiveExtract(rule.entry.c_str(), "temp.3ds");
    ASSERT_TRUE(BuildScene(scene, "temp.3ds"));
    for (size_t slot = 0; slot < rule.slots.size(); ++slot) {
      ArchiveExtract(rule.slots[slot].c_str(), "temp.tga");
      LoadSceneTexture(scene, "temp.tga", static_cast<uint8_t>(slot));
    }
    const bool particles = rule.entry == "3d/particle/particle.3ds";
    scene.wobbleOn = rule.entry == "3d/sphere/sphere.3ds";
    for (int camera = 0; camera < rule.cameras; ++camera) {
      for (int frame = 0; frame <= rule.lastFrame; frame = frame == rule.lastFrame ? frame + 1 : std::min(frame + 8, rule.lastFrame)) {
        FillFrame(0);
        scene.wobblePhase = static_cast<uint8_t>(frame);
        RenderScene(scene, static_cast<uint16_t>(camera), static_cast<uint16_t>(frame), FrameBuffer);
        int covered = 0;
        for (uint32_t pixel : FrameBuffer) covered += (pixel & 0xFFFFFF) != 0;
        const double cover = static_cast<double>(covered) / FramePixels;
        EXPECT_GE(cover, rule.leastCover) << "camera " << camera << " frame " << frame;
        EXPECT_LE(cover, rule.mostCover) << "camera " << camera << " frame " << frame;
        if (particles) {
          EXPECT_NEAR(scene.target.x, 0, 1e-3);
          EXPECT_NEAR(scene.target.y, 0, 1e-3);
          EXPECT_NEAR(scene.target.z, 0, 1e-3);
          const double distance = std::sqrt(scene.eye.x * scene.eye.x + scene.eye.y * scene.eye.y + scene.eye.z * scene.eye.z);
          EXPECT_GT(distance, 20 * std::sqrt(3.0) + 10) << "frame " << frame;
        }
      }
    }
    if (particles) {
      // The glow points land on the screen.
      scene.glowOn = 1;
      // Where the particle scene puts them at frame 100 (its placement has tests of its own).
      LastGlowPoint = 100;
      PlaceSwirlingGlowPoints(100);
      FillFrame(0);
      RenderScene(scene, 0, 100, FrameBuffer);
      int white = 0;
      for (uint32_t pixel : FrameBuffer) white += (pixel & 0xFFFFFF) == 0xFFFFFF;
      EXPECT_GT(white, 50);
    }
    ReleaseScene(scene);
  }
}

// Where the letters are: their ink is greener than any part of the card behind them,
// inside the card's frame (drawn in the ink's colour 8 pixels in from each edge).
uint32_t InkGreen = 0;
constexpr int Inset = 12;
bool IsInk(int x, int y) {
  return x >= Inset && y >= Inset && x < FrameWidth - Inset && y < FrameHeight - Inset &&
         Channel(FrameBuffer[y * FrameWidth + x], 8) > InkGreen;
}

// The topmost and bottommost ink rows within columns [from, to) of the frame.
void InkRows(int from, int to, int* top, int* bottom) {
  *top = FrameHeight;
  *bottom = -1;
  for (int y = 0; y < FrameHeight; ++y) {
    for (int x = from; x < to; ++x) {
      if (!IsInk(x, y)) continue;
      if (y < *top) *top = y;
      if (y > *bottom) *bottom = y;
    }
  }
}

struct WordShape {
  const char* entry;
  uint32_t inkGreen;     // above the card's greenest, below the ink's least green
  bool ascenderAtLeft;   // "here", "the": h and t rise above the e at the right end
  bool descenderAtLeft;  // "pain": the p hangs below the n at the right end
};

TEST_F(DatafileEntries, SceneThirteensWordsReadUprightAtAngleZero) {
  ComputeLookupTables();
  const WordShape words[] = {{"gfx/texts/0here.tga", 150, true, false},
                             {"gfx/texts/2the.tga", 200, true, false},
                             {"gfx/texts/3pain.tga", 100, false, true}};
  for (const WordShape& word : words) {
    SCOPED_TRACE(word.entry);
    InkGreen = word.inkGreen;
    Picture picture = LoadPictureEntry(word.entry);
    ASSERT_EQ(picture.width, FrameWidth);
    ASSERT_EQ(picture.height, FrameHeight);
    FillFrame(0);
    // At its own size and angle 0, as the scene shows "pain" at row 40.
    RotoZoom(picture.pixels, 0, 64);
    int left = FrameWidth, right = -1;
    for (int y = 0; y < FrameHeight; ++y) {
      for (int x = 0; x < FrameWidth; ++x) {
        if (IsInk(x, y)) {
          if (x < left) left = x;
          if (x > right) right = x;
        }
      }
    }
    ASSERT_LT(left + 40, right) << "no lettering found";
    const int fifth = (right - left + 1) / 5;
    int leftTop, leftBottom, rightTop, rightBottom;
    InkRows(left, left + fifth, &leftTop, &leftBottom);
    InkRows(right + 1 - fifth, right + 1, &rightTop, &rightBottom);
    if (word.ascenderAtLeft) {
      EXPECT_LT(leftTop + 10, rightTop) << "the tall letter is not at the top left";
    }
    if (word.descenderAtLeft) {
      EXPECT_GT(leftBottom, rightBottom + 10) << "the p does not hang below at the left";
    }
    FreePicture(&picture);
  }
}

}  // namespace
