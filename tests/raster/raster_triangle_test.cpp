#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "raster/depth_buffer.h"
#include "raster/textured_triangle.h"
#include "raster/triangle_clip.h"
#include "raster/triangle_fill.h"
#include "raster_test_frame.h"

namespace {

using rastertest::CoordTexel;
using rastertest::CoordTexture;
using rastertest::GuardedFrame;
using rastertest::PlainTexture;

constexpr uint32_t White = 0x00FFFFFF;

ClipVertex V(float x, float y, float z, float u = 0, float v = 0) { return {x, y, z, u, v}; }
ScreenVertex S(uint16_t x, uint16_t y, uint16_t u = 0, uint16_t v = 0, int32_t z = 65536) {
  return {x, y, u, v, z};
}

// The first and last written column of each row, -1 where none.
struct RowSpan {
  int first, last;
};
std::vector<RowSpan> Coverage(const GuardedFrame& frame, uint32_t background = 0) {
  std::vector<RowSpan> rows(FrameHeight, {-1, -1});
  for (int y = 0; y < FrameHeight; ++y) {
    for (int x = 0; x < FrameWidth; ++x) {
      if (frame.At(x, y) == background) continue;
      if (rows[y].first < 0) rows[y].first = x;
      rows[y].last = x;
    }
  }
  return rows;
}

int WrittenPixels(const GuardedFrame& frame) {
  int n = 0;
  for (uint32_t p : frame.pixels) n += p != 0;
  return n;
}

class Rasteriser : public testing::Test {
 protected:
  void SetUp() override { ClearDepthBuffer(); }
  GuardedFrame frame;
};

// ---- near plane ----

TEST_F(Rasteriser, NearClipOfTriangles) {
  const float justBelow = 3.1f;  // 3.0999999 as a single: behind the plane
  const struct {
    const char* name;
    ClipVertex p0, p1, p2;
    int count;
  } cases[] = {
      {"all in front", V(0, 0, 5), V(1, 0, 6), V(0, 1, 7), 3},
      {"all behind", V(0, 0, 1), V(1, 0, 2), V(0, 1, 3), 0},
      {"on the single plane value", V(0, 0, justBelow), V(1, 0, justBelow), V(0, 1, justBelow), 0},
      {"one behind", V(0, 0, 1), V(1, 0, 10), V(0, 1, 10), 4},
      {"two behind", V(0, 0, 1), V(1, 0, 1), V(0, 1, 10), 3},
      {"behind the eye", V(0, 0, -10), V(1, 0, -10), V(0, 1, 10), 3},
  };
  for (const auto& c : cases) {
    NearPolygon polygon;
    ClipTriangleNear(c.p0, c.p1, c.p2, polygon);
    EXPECT_EQ(polygon.count, c.count) << c.name;
    for (int i = 0; i < polygon.count; ++i) EXPECT_GE(polygon.vertices[i].z, 3.0999f) << c.name;
  }
}

TEST_F(Rasteriser, NearClipOrderAndCrossings) {
  NearPolygon polygon;
  ClipTriangleNear(V(1, 2, 5, 0.1f), V(3, 4, 6, 0.2f), V(5, 6, 7, 0.3f), polygon);
  ASSERT_EQ(polygon.count, 3);
  EXPECT_EQ(polygon.vertices[0].x, 3.0f);  // p1, p2, p0
  EXPECT_EQ(polygon.vertices[1].x, 5.0f);
  EXPECT_EQ(polygon.vertices[2].x, 1.0f);

  // p0 behind: crossing on p0->p1, p1, p2, crossing on p2->p0.
  ClipTriangleNear(V(0, 0, 1, 0, 0), V(9, 0, 10, 1, 0), V(0, 9, 10, 0, 1), polygon);
  ASSERT_EQ(polygon.count, 4);
  const float t = static_cast<float>((3.1 - 1) / 9);
  EXPECT_EQ(polygon.vertices[0].z, 3.1f);
  EXPECT_FLOAT_EQ(polygon.vertices[0].x, 9 * t);
  EXPECT_FLOAT_EQ(polygon.vertices[0].u, t);
  EXPECT_EQ(polygon.vertices[1].x, 9.0f);
  EXPECT_EQ(polygon.vertices[2].y, 9.0f);
  EXPECT_EQ(polygon.vertices[3].z, 3.1f);
  EXPECT_FLOAT_EQ(polygon.vertices[3].y, 9 * t);
  EXPECT_FLOAT_EQ(polygon.vertices[3].v, t);
}

// A four-vertex near polygon is drawn as the two fan triangles (S0, S1, S2) and (S0, S2, S3).
TEST_F(Rasteriser, FourVertexPolygonIsTwoFanTriangles) {
  const ClipVertex p0 = V(0, 0, 1), p1 = V(9, 0, 10), p2 = V(0, 9, 10);
  const std::vector<uint32_t> white = PlainTexture(White);
  DrawTexturedTriangle(p0, p1, p2, white.data(), frame.pixels, 100);

  GuardedFrame expected;
  NearPolygon polygon;
  ClipTriangleNear(p0, p1, p2, polygon);
  ASSERT_EQ(polygon.count, 4);
  ScreenVertex s[4];
  for (int i = 0; i < 4; ++i) s[i] = ToScreenVertex(ProjectVertex(polygon.vertices[i], 100));
  ClearDepthBuffer();
  FillTriangle(s[0], s[1], s[2], white.data(), expected.pixels);
  FillTriangle(s[0], s[2], s[3], white.data(), expected.pixels);
  EXPECT_GT(WrittenPixels(frame), 100);
  EXPECT_EQ(std::memcmp(frame.pixels, expected.pixels, sizeof frame.pixels), 0);
}

// ---- projection, screen clip and the mirror ----

TEST_F(Rasteriser, ProjectionRoundsHalfToEven) {
  const struct {
    ClipVertex in;
    float f;
    float x, y;
  } cases[] = {
      {V(0, 0, 5), 37, 160, 100},      {V(1, 2, 4), 100, 185, 150},  {V(0.5f, -0.5f, 1), 1, 160, 100},
      {V(1.5f, 0.5f, 1), 1, 162, 100}, {V(-1, -1, 10), 10000.0f / 45, 138, 78},
  };
  for (const auto& c : cases) {
    const ClipVertex p = ProjectVertex(c.in, c.f);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.z, c.in.z);
  }
}

TEST_F(Rasteriser, ScreenVertexMirrorsAndWraps) {
  const struct {
    ClipVertex in;
    ScreenVertex out;
  } cases[] = {
      {V(0, 0, 1), S(319, 0, 0, 0, 65536)},
      {V(319, 199, 1), S(0, 199, 0, 0, 65536)},
      {V(159.5f, 10.5f, 3.1f), S(160, 10, 0, 0, 203162)},  // 159.5 and 10.5 to even
      {V(0, 0, 1, 1.0f, 2.25f), S(319, 0, 256, 576, 65536)},
      {V(0, 0, 1, -0.5f, 255.0f / 256), S(319, 0, 65408, 255, 65536)},
      {V(0, 0, 1, 256.5f, 0), S(319, 0, 128, 0, 65536)},
  };
  for (const auto& c : cases) {
    const ScreenVertex s = ToScreenVertex(c.in);
    EXPECT_EQ(s.x, c.out.x);
    EXPECT_EQ(s.y, c.out.y);
    EXPECT_EQ(s.u, c.out.u);
    EXPECT_EQ(s.v, c.out.v);
    EXPECT_EQ(s.z, c.out.z);
  }
}

// A triangle across the left edge of the projected image is cut at x = 0,
// which the mirror puts in screen column 319.
TEST_F(Rasteriser, LeftEdgeCutLandsOnColumn319) {
  // f = 10 at z = 10: screen x = x + 160, y = y + 100.
  const std::vector<uint32_t> white = PlainTexture(White);
  DrawTexturedTriangle(V(-200, -50, 10), V(-60, 0, 10), V(-200, 50, 10), white.data(), frame.pixels, 10);
  EXPECT_TRUE(frame.GuardsIntact());
  const std::vector<RowSpan> rows = Coverage(frame);
  for (int y = 0; y < FrameHeight; ++y) {
    if (y >= 75 && y < 125) {
      EXPECT_EQ(rows[y].last, 319) << "row " << y;
      EXPECT_GE(rows[y].first, 319 - 100) << "row " << y;
    }
    if (y < 50 || y > 150) {
      EXPECT_EQ(rows[y].first, -1) << "row " << y;
    }
  }
  EXPECT_EQ(rows[100].first, 319 - 100);
}

// A triangle over the whole screen and beyond fills every row but the last:
// clipped at row 199, that row is its bottom row, which is never drawn.
TEST_F(Rasteriser, ScreenClipKeepsEverythingOnScreen) {
  const std::vector<uint32_t> white = PlainTexture(White);
  DrawTexturedTriangle(V(-1000, -1000, 10), V(3000, -1000, 10), V(-1000, 3000, 10), white.data(), frame.pixels,
                       10);
  EXPECT_TRUE(frame.GuardsIntact());
  EXPECT_EQ(WrittenPixels(frame), FramePixels - FrameWidth);
  const std::vector<RowSpan> rows = Coverage(frame);
  EXPECT_EQ(rows[198].first, 0);
  EXPECT_EQ(rows[198].last, 319);
  EXPECT_EQ(rows[199].first, -1);
}

// A polygon that rounding made non-convex can gain more vertices than a
// convex one; the clip output never grows past its slots.
TEST_F(Rasteriser, ScreenClipOfAZigZagStaysInItsSlots) {
  ScreenPolygon polygon{};
  polygon.count = ScreenPolygonCapacity;
  for (int i = 0; i < ScreenPolygonCapacity; ++i) {
    polygon.vertices[i] = V(i % 2 ? -50.0f : 400.0f, float(i * 10 - 5), 5);
  }
  ClipPolygonToScreen(polygon);
  EXPECT_LE(polygon.count, ScreenPolygonCapacity);
  for (int i = 0; i < polygon.count; ++i) {
    EXPECT_GE(polygon.vertices[i].x, 0.0f);
    EXPECT_LE(polygon.vertices[i].x, 319.0f);
    EXPECT_GE(polygon.vertices[i].y, 0.0f);
    EXPECT_LE(polygon.vertices[i].y, 199.0f);
  }
}

TEST_F(Rasteriser, ScreenClipCrossingValues) {
  ScreenPolygon polygon{};
  polygon.count = 3;
  polygon.vertices[0] = V(300, 100, 4, 0, 0);
  polygon.vertices[1] = V(340, 100, 8, 1, 0);
  polygon.vertices[2] = V(300, 140, 4, 0, 1);
  ClipPolygonToScreen(polygon);
  ASSERT_EQ(polygon.count, 4);
  // Right: crossing 0->1, crossing 1->2, 2, 0; each later pass keeps every
  // vertex and starts from the second. 0->1 crosses x = 319 at 19/40 of the way.
  const ClipVertex& crossing = polygon.vertices[1];
  EXPECT_EQ(crossing.x, 319.0f);
  EXPECT_EQ(crossing.y, 100.0f);
  EXPECT_FLOAT_EQ(crossing.z, 4 + 19 * 0.1f);
  EXPECT_FLOAT_EQ(crossing.u, 19 * 0.025f);
  EXPECT_EQ(polygon.vertices[2].x, 319.0f);
  EXPECT_EQ(polygon.vertices[2].y, 121.0f);
  EXPECT_EQ(polygon.vertices[0].x, 300.0f);
  EXPECT_EQ(polygon.vertices[0].y, 100.0f);
}

// ---- filling ----

TEST_F(Rasteriser, RowAndSpanRules) {
  const std::vector<uint32_t> white = PlainTexture(White);
  const struct {
    const char* name;
    ScreenVertex a, b, c;
    int top;
    std::vector<RowSpan> rows;  // from row top on; every other row stays empty
  } cases[] = {
      {"flat top", S(10, 10), S(20, 10), S(10, 20), 10,
       {{10, 20}, {10, 19}, {10, 18}, {10, 17}, {10, 16}, {10, 15}, {10, 14}, {10, 13}, {10, 12}, {10, 11}}},
      {"flat bottom", S(10, 10), S(6, 14), S(14, 14), 10, {{10, 10}, {9, 11}, {8, 12}, {7, 13}}},
      // The left edge turns at the middle vertex without resetting to it:
      // row 3 starts at column 1, not 2.
      {"long edge right", S(0, 0), S(2, 3), S(6, 6), 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {3, 4}, {4, 5}}},
      {"long edge left", S(6, 0), S(4, 3), S(0, 6), 0, {{6, 6}, {5, 5}, {4, 4}, {3, 4}, {2, 2}, {1, 1}}},
      {"one row", S(10, 10), S(20, 10), S(30, 10), 0, {}},
      {"flat top on one column", S(10, 10), S(10, 10), S(20, 30), 0, {}},
      {"flat bottom on one column", S(10, 10), S(20, 30), S(20, 30), 0, {}},
      {"no width on the middle row", S(0, 0), S(1, 1), S(2, 2), 0, {}},
  };
  for (const auto& c : cases) {
    frame.Reset(0);
    ClearDepthBuffer();
    // Every order of the vertices gives the same result.
    const ScreenVertex orders[3][3] = {{c.a, c.b, c.c}, {c.c, c.a, c.b}, {c.b, c.c, c.a}};
    for (const auto& o : orders) FillTriangle(o[0], o[1], o[2], white.data(), frame.pixels);
    const std::vector<RowSpan> rows = Coverage(frame);
    for (int y = 0; y < FrameHeight; ++y) {
      const int k = y - c.top;
      const RowSpan want = k >= 0 && k < int(c.rows.size()) ? c.rows[k] : RowSpan{-1, -1};
      EXPECT_EQ(rows[y].first, want.first) << c.name << " row " << y;
      EXPECT_EQ(rows[y].last, want.last) << c.name << " row " << y;
    }
  }
}

// A texture difference of 32768 texels across a middle row one pixel wide
// makes the gradient's numerator the most negative 32-bit value and its
// divisor -1: the division is made wide instead of trapping.
TEST_F(Rasteriser, GradientDivisionDoesNotTrap) {
  FillTriangle(S(10, 0, 0), S(11, 1, 32768), S(10, 2, 0), CoordTexture(), frame.pixels);
  FillTriangle(S(10, 0, 0, 0, 0), S(11, 1, 0, 32768, 0), S(10, 2, 0, 0, 0), CoordTexture(), frame.pixels);
  EXPECT_TRUE(frame.GuardsIntact());
  EXPECT_EQ(frame.At(10, 0), CoordTexel(0, 0));
}

TEST_F(Rasteriser, SpanEndingLeftOfItsStartDrawsOnePixel) {
  const std::vector<uint32_t> white = PlainTexture(White);
  SpanEdges edges{};
  edges.leftX = 50u << 16;
  edges.rightX = 40u << 16;
  FillSpans(edges, SpanGradients{0, 0, 0}, 7, 8, white.data(), frame.pixels);
  const std::vector<RowSpan> rows = Coverage(frame);
  EXPECT_EQ(rows[7].first, 50);
  EXPECT_EQ(rows[7].last, 50);
  EXPECT_EQ(WrittenPixels(frame), 1);
}

// One texel per pixel across and down: pixel (x, y) shows texel (x, y).
TEST_F(Rasteriser, AffineTextureSteps) {
  FillTriangle(S(0, 0, 0, 0), S(199, 0, 199, 0), S(0, 199, 0, 199), CoordTexture(), frame.pixels);
  for (int y = 0; y < 199; y += 7) {
    for (int x = 0; x + y < 199; x += 5) EXPECT_EQ(frame.At(x, y), CoordTexel(x, y)) << x << "," << y;
  }
  // Depths are stored as interpolated (all 1.0 here).
  EXPECT_EQ(DepthBuffer[50 * FrameWidth + 50], 65536u);
  EXPECT_EQ(DepthBuffer[199 * FrameWidth], 0xFFFFFFFFu);
}

// Coordinates wrap every 256 texels: u = 1.0 samples column 0 again and u = -0.5 column 128.
TEST_F(Rasteriser, TextureWraps) {
  const struct {
    float u, v;
    int column, row;
  } cases[] = {{0, 0, 0, 0}, {1.0f, 0, 0, 0}, {-0.5f, 0, 128, 0}, {0.25f, 2.5f, 64, 128}, {3.75f, -0.25f, 192, 192}};
  for (const auto& c : cases) {
    frame.Reset(0);
    ClearDepthBuffer();
    DrawTexturedTriangle(V(-20, -20, 10, c.u, c.v), V(20, -20, 10, c.u, c.v), V(0, 20, 10, c.u, c.v), CoordTexture(),
                         frame.pixels, 100);
    EXPECT_EQ(frame.At(160, 100), CoordTexel(c.column, c.row)) << c.u << "," << c.v;
  }
}

TEST_F(Rasteriser, DepthDecidesVisibility) {
  const std::vector<uint32_t> red = PlainTexture(0x00FF0000), blue = PlainTexture(0x000000FF);
  auto draw = [&](float z, const std::vector<uint32_t>& texture) {
    DrawTexturedTriangle(V(-z, -z, z), V(z, -z, z), V(0, z, z), texture.data(), frame.pixels, 50);
  };
  // Drawing the same triangle again changes nothing: equal depth does not pass.
  draw(10, red);
  const GuardedFrame once = frame;
  draw(10, blue);
  EXPECT_EQ(std::memcmp(frame.pixels, once.pixels, sizeof frame.pixels), 0);
  // The nearer triangle wins in either order.
  for (bool nearFirst : {true, false}) {
    frame.Reset(0);
    ClearDepthBuffer();
    draw(nearFirst ? 10 : 20, nearFirst ? red : blue);
    draw(nearFirst ? 20 : 10, nearFirst ? blue : red);
    EXPECT_EQ(frame.At(160, 100), 0x00FF0000u) << nearFirst;
  }
}

TEST_F(Rasteriser, NullTextureDrawsNothing) {
  DrawTexturedTriangle(V(-10, -10, 10), V(10, -10, 10), V(0, 10, 10), nullptr, frame.pixels, 100);
  EXPECT_EQ(WrittenPixels(frame), 0);
}

// Whatever the vertices, nothing is written outside the frame (the sanitizer
// build watches the depth buffer and the working polygons).
TEST_F(Rasteriser, WildTrianglesStayInsideTheFrame) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> near(-50, 50), far(-1e6f, 1e6f), depth(-20, 400), tex(-300, 300);
  const float specials[] = {0.0f, 3.1f, -0.0f, 1e30f, -1e30f, INFINITY, -INFINITY, NAN, 3.4e38f};
  std::uniform_int_distribution<int> pick(0, 99);
  auto coordinate = [&](std::uniform_real_distribution<float>& usual) {
    const int p = pick(random);
    if (p < 3) return specials[pick(random) % 9];
    if (p < 15) return far(random);
    return usual(random);
  };
  for (int n = 0; n < 20000; ++n) {
    ClipVertex p[3];
    for (ClipVertex& v : p) {
      v = V(coordinate(near), coordinate(near), coordinate(depth), coordinate(tex), coordinate(tex));
    }
    const float f = n % 2 ? 222.2f : 1e6f;
    DrawTexturedTriangle(p[0], p[1], p[2], CoordTexture(), frame.pixels, f);
    if (n % 97 == 0) ClearDepthBuffer();
  }
  EXPECT_TRUE(frame.GuardsIntact());
}

}  // namespace
