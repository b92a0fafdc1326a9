// The particle scene's swirl: point k of frame T sits at 20 x (sin(T/2 + k), sin(T/3 + k),
// sin(T/5 + k/2)), radians. The figures below were worked out on a calculator.
#include "scene/glow_swirl.h"

#include <gtest/gtest.h>

#include "scene/scene_render.h"

namespace {

TEST(GlowSwirl, PlacesEveryPointOnItsThreeSines) {
  struct Case {
    int frame, point;
    float x, y, z;
  } const cases[] = {
      {0, 0, 0.0f, 0.0f, 0.0f},                // every sine at 0
      {0, 1, 16.8294f, 16.8294f, 9.5885f},     // 20 sin 1, 20 sin 1, 20 sin 0.5
      {6, 0, 2.8224f, 18.1859f, 18.6408f},     // 20 sin 3, 20 sin 2, 20 sin 1.2
      {100, 50, -10.1273f, 19.9342f, 17.0181f},  // 20 sin 100, 20 sin 83.33, 20 sin 45
      {296, 100, 3.6950f, -13.5790f, 13.7166f},  // the last point: 20 sin 248, 20 sin 198.67, 20 sin 109.2
  };
  for (const Case& c : cases) {
    PlaceSwirlingGlowPoints(c.frame);
    const Vector3& p = GlowPoints[c.point];
    EXPECT_NEAR(p.x, c.x, 1e-3) << "frame " << c.frame << " point " << c.point;
    EXPECT_NEAR(p.y, c.y, 1e-3) << "frame " << c.frame << " point " << c.point;
    EXPECT_NEAR(p.z, c.z, 1e-3) << "frame " << c.frame << " point " << c.point;
  }
}

}  // namespace
