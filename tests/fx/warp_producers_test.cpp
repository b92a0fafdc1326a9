// The grid producers: the tunnel and plane ray casters at points worked out
// by hand and at points where only the stated single-precision rounding gives
// the right byte, and the sine warp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "fx/ray_casters.h"
#include "fx/sine_warp.h"
#include "fx/warp_grid.h"
#include "fx_fixtures.h"

namespace {

enum class Caster { Tunnel, Plane };

struct CastCase {
  const char* name;
  Caster caster;
  Vector3 eye;
  Vector3 angles;
  int i, j;
  int u, v, shade;  // shade -1: left as it was
};

TEST(RayCasters, GridPointsMatchWorkedValues) {
  const CastCase cases[] = {
      // The axis ray: a = b = disc = t = 0, X = 1, Y = 0; (255 + 1) x 2 = 512 is stored as 0.
      {"tunnel axis", Caster::Tunnel, {0, 0, 0}, {0, 0, 0}, 39, 24, 0, 0, 0},
      // t = -400 / 3, Z = -13333.3: u = 5333 mod 256, shade (2 + 1) x 2.
      {"tunnel next to the axis", Caster::Tunnel, {0, 0, 0}, {0, 0, 0}, 40, 24, 213, 0, 6},
      // Eye outside the cylinder: the ray misses, the shade stays.
      {"tunnel miss", Caster::Tunnel, {0, 300, 0}, {0, 0, 0}, 40, 24, 128, 128, -1},
      {"tunnel outside, axis ray", Caster::Tunnel, {0, 300, 0}, {0, 0, 0}, 39, 24, 0, 255, 0},
      // t = 1, X = 1, Z = 100: v = 400 mod 256, shade round(127.5) = 128.
      {"plane", Caster::Plane, {0, 0, 0}, {0, 0, 0}, 39, 34, 4, 144, 128},
      // Dy = 0 is taken as 1: t = 10, X = 1, Z = 1000.
      {"plane horizon", Caster::Plane, {0, 0, 0}, {0, 0, 0}, 39, 24, 4, 160, 23},
      // Far from the origin the named quantities must be rounded to single
      // where they are formed: in double throughout, each of these is one off.
      {"tunnel far 1", Caster::Tunnel, {150.3f, -41.3f, 98765.4f}, {1.1f, 0.2f, 2.3f}, 0, 25, 26, 3, 114},
      {"tunnel far 2", Caster::Tunnel, {150.3f, -41.3f, 98765.4f}, {1.1f, 0.2f, 2.3f}, 31, 40, 40, 94, 112},
      {"tunnel far 3", Caster::Tunnel, {150.3f, -41.3f, 98765.4f}, {1.1f, 0.2f, 2.3f}, 32, 7, 238, 82, 98},
      {"plane far 1", Caster::Plane, {3.5f, -7.25f, 12345.7f}, {0.3f, -0.2f, 0.1f}, 4, 18, 243, 240, 155},
      {"plane far 2", Caster::Plane, {3.5f, -7.25f, 12345.7f}, {0.3f, -0.2f, 0.1f}, 5, 10, 231, 100, 133},
      {"plane far 3", Caster::Plane, {3.5f, -7.25f, 12345.7f}, {0.3f, -0.2f, 0.1f}, 5, 13, 238, 48, 142},
  };
  for (const CastCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (WarpCell& cell : WarpGrid) cell = WarpCell{1, 2, 77, 0x99};
    const Matrix4 m = MatRotateXYZ(MatIdentity(), c.angles);
    if (c.caster == Caster::Tunnel) {
      CastTunnelGrid(c.eye, m);
    } else {
      CastPlaneGrid(c.eye, m);
    }
    const WarpCell cell = WarpCellAt(c.i, c.j);
    EXPECT_EQ(cell.u, c.u);
    EXPECT_EQ(cell.v, c.v);
    EXPECT_EQ(cell.shade, c.shade < 0 ? 77 : c.shade);
    EXPECT_EQ(cell.unused, 0x99);
  }
}

TEST(RayCasters, FarAwayEyesGiveBytesNotUndefinedBehaviour) {
  // Eye positions far outside any scene overflow the singles; the casters
  // still store some byte everywhere (run under UBSan, this checks the conversions).
  const Vector3 eyes[] = {{3e38f, -3e38f, 3e38f}, {0, 1e30f, 0}, {-1e20f, 10, 1e25f}};
  for (const Vector3& eye : eyes) {
    CastTunnelGrid(eye, MatRotateXYZ(MatIdentity(), MakeVector(0.5f, 1.5f, 2.5f)));
    CastPlaneGrid(eye, MatRotateXYZ(MatIdentity(), MakeVector(0.5f, 1.5f, 2.5f)));
  }
  SUCCEED();
}

// The four-point casters against the one-point casters, cell for cell: eyes inside
// the tunnel and outside it (rays that miss keep their shade), on its axis, far along
// it and far outside any scene, at random angles (rays along the plane among them).
TEST(RayCasters, WideCastersSameAsOneAtATime) {
  if (!PixelFormRuns(PixelForm::Avx2)) GTEST_SKIP() << "this processor lacks AVX2";
  std::mt19937 random(39);
  auto uniform = [&random](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  };
  std::vector<Vector3> eyes = {{0, 0, 0}, {0, 300, 0}, {150.3f, -41.3f, 98765.4f}, {3e38f, -3e38f, 3e38f}, {0, 1e30f, 0}};
  for (int n = 0; n < 300; ++n) eyes.push_back({uniform(-250, 250), uniform(-250, 250), uniform(-1e6f, 1e6f)});
  int differ = 0;
  for (Caster caster : {Caster::Tunnel, Caster::Plane}) {
    for (const Vector3& eye : eyes) {
      const Vector3 angles = eye.x == 0 ? MakeVector(0, 0, 0) : MakeVector(uniform(-7, 7), uniform(-7, 7), uniform(-7, 7));
      const Matrix4 m = MatRotateXYZ(MatIdentity(), angles);
      WarpCell before[WarpGridColumns * WarpGridRows], expected[WarpGridColumns * WarpGridRows];
      for (WarpCell& cell : before) cell = WarpCell{uint8_t(random()), uint8_t(random()), uint8_t(random()), 0x99};
      for (PixelForm form : {PixelForm::OneAtATime, PixelForm::Avx2}) {
        std::copy(std::begin(before), std::end(before), WarpGrid);
        if (caster == Caster::Tunnel) {
          CastTunnelGridAs(form, eye, m);
        } else {
          CastPlaneGridAs(form, eye, m);
        }
        if (form == PixelForm::OneAtATime) std::copy(std::begin(WarpGrid), std::end(WarpGrid), expected);
      }
      for (int k = 0; k < WarpGridColumns * WarpGridRows; ++k) {
        differ += std::memcmp(&WarpGrid[k], &expected[k], sizeof(WarpCell)) != 0;
      }
    }
  }
  EXPECT_EQ(differ, 0);
}

TEST(SineWarpGrid, WorkedPointsPhasesAndShadesLeftAlone) {
  fxtest::ComputeTablesOnce();
  for (WarpCell& cell : WarpGrid) cell = WarpCell{1, 2, 0, 0};
  CastTunnelGrid(MakeVector(0, 0, 0), MatIdentity());
  WarpCell shades[WarpGridColumns * WarpGridRows];
  for (int n = 0; n < WarpGridColumns * WarpGridRows; ++n) shades[n] = WarpGrid[n];

  SineWarpGrid(0, 0);
  // u = Sin(0) + NegCos(0) = -64 -> 192; v = Sin(0) + NegCos(Sin(64)) = NegCos(64) = 0.
  EXPECT_EQ(WarpCellAt(0, 0).u, 192);
  EXPECT_EQ(WarpCellAt(0, 0).v, 0);
  for (int n = 0; n < WarpGridColumns * WarpGridRows; ++n) {
    ASSERT_EQ(WarpGrid[n].shade, shades[n].shade);
    ASSERT_EQ(WarpGrid[n].unused, 0);
  }

  // Only the low 8 bits of the phases matter, negative steps included.
  WarpCell low[WarpGridColumns * WarpGridRows];
  SineWarpGrid(8, static_cast<uint32_t>(-4));
  for (int n = 0; n < WarpGridColumns * WarpGridRows; ++n) low[n] = WarpGrid[n];
  SineWarpGrid(8 + 256 * 5, 252 + 0xFFFFFF00u);
  for (int n = 0; n < WarpGridColumns * WarpGridRows; ++n) {
    ASSERT_EQ(WarpGrid[n].u, low[n].u);
    ASSERT_EQ(WarpGrid[n].v, low[n].v);
  }
  // A point worked by hand: i = 3, j = 2, K1 = 8, K2 = 252.
  // u = Sin(Sin(16) + 12) + NegCos(Sin(252) + 8); v = Sin(Sin(4) + 12) + NegCos(Sin(72) + 8).
  auto sine = [](int k) { return int(SineTable[k & 255]); };
  auto negCos = [](int k) { return int(NegCosineTable[k & 255]); };
  EXPECT_EQ(WarpCellAt(3, 2).u, uint8_t(sine(sine(16) + 12) + negCos(sine(252) + 8)));
  EXPECT_EQ(WarpCellAt(3, 2).v, uint8_t(sine(sine(4) + 12) + negCos(sine(72) + 8)));
  EXPECT_EQ(SineTable[252], -6);  // so Sin(252) + 8 = 2 reads a small positive index
}

}  // namespace
