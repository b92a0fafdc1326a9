// The show's table against the show as written down for the tests: where each
// scene flashes, and what the scripts draw of each 3D scene.
#include <gtest/gtest.h>

#include "app/show_table.h"
#include "show_expectations.h"

namespace {

// Every row of every order a scene sees, its end order's frame included.
TEST(ShowTable, FlashesWhereTheScenesFlash) {
  for (int scene = 1; scene <= SceneCount; ++scene) {
    for (int order = FirstOrderOf(scene); order <= EndOrderOf(scene); ++order) {
      for (int row = 0; row < PatternRows; ++row) {
        EXPECT_EQ(IsFlashRow(scene, order, row), showtest::Flashes(scene, static_cast<uint16_t>(order), static_cast<uint16_t>(row)))
            << "scene " << scene << ", order " << order << ", row " << row;
      }
    }
  }
}

// Cameras and the last frame drawn: the grid's spin1 over orders 14 to 16, frame
// (order - 14) x 64 + row; spin2 over 18 to 22; the sphere over 33 to 35; the
// particles over 29 to 33; the capsule a camera an order (35, 36), frames 0-63;
// the cemetery cameras 0 and 1 (orders 37, 38), then 2 to 17 in quarters of 39 to 42.
TEST(ShowTable, ModelsAreWhatTheScenesDraw) {
  const struct {
    ShowModel model;
    int cameras, lastFrame;
    bool wobble, glow;
  } cases[] = {
      {ModelSpin1, 1, 2 * 64 + 63, false, false},    {ModelSpin2, 1, 4 * 64 + 63, false, false},
      {ModelSphere, 1, 2 * 64 + 63, true, false},    {ModelParticle, 1, 4 * 64 + 63, false, true},
      {ModelCapsule, 2, 63, false, false},           {ModelCemetery, 18, 63, false, false},
  };
  for (const auto& c : cases) {
    const ModelFacts& facts = Models[c.model];
    EXPECT_EQ(facts.cameras, c.cameras) << "model " << c.model;
    EXPECT_EQ(facts.lastFrame, c.lastFrame) << "model " << c.model;
    EXPECT_EQ(facts.wobble, c.wobble) << "model " << c.model;
    EXPECT_EQ(facts.glow, c.glow) << "model " << c.model;
  }
}

TEST(ShowTable, ScenesEndWhereTheShowSays) {
  for (int scene = 1; scene <= SceneCount; ++scene) {
    EXPECT_EQ(EndOrderOf(scene), showtest::EndOrders[scene - 1]) << "scene " << scene;
    EXPECT_EQ(FirstOrderOf(scene), scene == 1 ? 0 : showtest::EndOrders[scene - 2]) << "scene " << scene;
  }
  EXPECT_EQ(SceneCount, 19);
  EXPECT_EQ(ShowEndOrder(), 44);
  EXPECT_EQ(LastShowOrder(), 43);
  // The cues of the scripts: brighten fades in at order 4 and washes out at 5, the
  // grid blurs in 15, not_fact shows at order 34, row 8.
  EXPECT_EQ(OrderOf(BrightenFadeInOrder), 4);
  EXPECT_EQ(OrderOf(BrightenWashOutOrder), 5);
  EXPECT_EQ(OrderOf(GridBlurOrder), 15);
  EXPECT_EQ(OrderOf(NotFactOrder), 34);
  EXPECT_EQ(NotFactRow, 8);
  EXPECT_EQ(SceneAtOrder(0), 1);
  EXPECT_EQ(SceneAtOrder(43), 19);
  EXPECT_EQ(SceneAtOrder(44), 0);
}

}  // namespace
