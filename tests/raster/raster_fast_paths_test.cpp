// The rasteriser's short cuts against the rules they stand for: a polygon wholly
// on the screen comes out of the four clip passes turned by one vertex a pass, and
// the span filler that tests four pixels at once fills and tests exactly as the
// pixel-by-pixel one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "raster/depth_buffer.h"
#include "raster/textured_triangle.h"
#include "raster/triangle_clip.h"
#include "raster/triangle_fill.h"
#include "raster_test_frame.h"

namespace {

// Each pass appends the end of every edge i -> i + 1, the first vertex last.
TEST(ScreenClipShortCut, PolygonsOnTheScreenTurnOneVertexAPass) {
  const ClipVertex corners[4] = {{0, 0, 5, 0.1f, 0.2f}, {319, 0, 6, 0.3f, 0.4f}, {319, 199, 7, 0.5f, 0.6f},
                                 {0, 199, 8, 0.7f, 0.8f}};
  for (int n = 1; n <= 4; ++n) {
    ScreenPolygon polygon{};
    polygon.count = static_cast<uint8_t>(n);
    for (int k = 0; k < n; ++k) polygon.vertices[k] = corners[k];
    ClipPolygonToScreen(polygon);
    ASSERT_EQ(polygon.count, n);
    for (int k = 0; k < n; ++k) {
      const ClipVertex& expected = corners[(k + 4) % n];
      EXPECT_EQ(polygon.vertices[k].z, expected.z) << n << " vertices, slot " << k;
      EXPECT_EQ(polygon.vertices[k].u, expected.u);
    }
  }
  // One vertex a hair off the screen: clipped, no longer just turned.
  ScreenPolygon off{};
  off.count = 3;
  off.vertices[0] = {10, 10, 5, 0, 0};
  off.vertices[1] = {319.5f, 10, 5, 0, 0};
  off.vertices[2] = {10, 100, 5, 0, 0};
  ClipPolygonToScreen(off);
  EXPECT_EQ(off.count, 4);
  for (int k = 0; k < off.count; ++k) EXPECT_LE(off.vertices[k].x, 319.0f);
}

// Spans of every length from 1 to the whole row (and right ends left of the left
// one), over depths some of which equal the span's, with wrapping steps.
TEST(SpanFillerShortCut, FourAtOnceFillsAsPixelByPixel) {
  std::mt19937 random(27);
  const uint32_t* texels = rastertest::CoordTexture();
  std::vector<uint32_t> frameA(FramePixels), frameB(FramePixels), depthA(FramePixels), depthB(FramePixels);
  for (uint32_t& d : depthA) d = random();
  for (int round = 0; round < 3000; ++round) {
    const int start = static_cast<int>(random() % 200), rows = 1 + static_cast<int>(random() % 8);
    SpanEdges edges{};
    const uint32_t left = random() % 320, width = random() % 330;
    edges.leftX = left << 16 | (random() & 0xFFFF);
    edges.rightX = (round % 10 == 0 ? (left > 3 ? left - 3 : 0) : left + width) << 16;
    edges.leftU = random();
    edges.leftV = random();
    edges.leftZ = round % 2 == 0 ? random() : random() % 4096;
    edges.leftXStep = static_cast<int32_t>(random() % 0x40000) - 0x20000;
    edges.rightXStep = static_cast<int32_t>(random() % 0x40000) - 0x20000;
    edges.leftUStep = static_cast<int32_t>(random());
    edges.leftVStep = static_cast<int32_t>(random());
    edges.leftZStep = static_cast<int32_t>(random() % 2000) - 1000;
    SpanGradients g{static_cast<int32_t>(random()), static_cast<int32_t>(random()),
                    round % 3 == 0 ? 0 : static_cast<int32_t>(random() % 64) - 32};
    // Only the rows the spans can reach are new each round.
    for (int n = start * FrameWidth; n < std::min(start + rows, FrameHeight) * FrameWidth; ++n) {
      frameA[n] = random();
      // Depths at, above and below the span's.
      depthA[n] = round % 2 == 0 ? random() : edges.leftZ + static_cast<uint32_t>(random() % 64) - 32;
    }
    frameB = frameA;
    SpanEdges edgesB = edges;

    std::copy(depthA.begin(), depthA.end(), DepthBuffer);
    FillSpans(edges, g, start, start + rows, texels, frameA.data());
    std::copy(DepthBuffer, DepthBuffer + FramePixels, depthB.begin());

    std::copy(depthA.begin(), depthA.end(), DepthBuffer);
    FillSpansReadable(edgesB, g, start, start + rows, texels, frameB.data());

    ASSERT_TRUE(frameA == frameB) << "round " << round;
    ASSERT_TRUE(std::equal(depthB.begin(), depthB.end(), DepthBuffer)) << "round " << round;
    // The next round starts from what both left.
    std::copy(DepthBuffer, DepthBuffer + FramePixels, depthA.begin());
    ASSERT_EQ(edges.leftX, edgesB.leftX);
    ASSERT_EQ(edges.leftZ, edgesB.leftZ);
  }
}

// Triangles in front, crossing the near plane, partly and wholly off the screen,
// with vertices exactly on the plane and on the screen's edges: drawn from
// prepared vertices they fill and test the same pixels as drawn from scratch.
TEST(PreparedTriangles, DrawAsTheWholeRasteriserDoes) {
  std::mt19937 random(27);
  std::uniform_real_distribution<float> across(-25.0f, 25.0f), depth(-2.0f, 60.0f), texture(-2.0f, 2.0f);
  const uint32_t* texels = rastertest::CoordTexture();
  static rastertest::GuardedFrame fromScratch, prepared;
  std::vector<uint32_t> depthsFromScratch(FramePixels);
  const float f = 222.22223f;
  for (int round = 0; round < 400; ++round) {
    std::fill(DepthBuffer, DepthBuffer + FramePixels, 0xFFFFFFFFu);
    fromScratch.Reset(0);
    prepared.Reset(0);
    // Placed by where they land on the screen (some off it), then sent to their depth.
    ClipVertex v[60];
    for (ClipVertex& p : v) {
      float z = depth(random);
      // Just behind the plane (3.1 as a single is below 3.1) and just in front.
      if (random() % 8 == 0) z = random() % 2 == 0 ? 3.1f : std::nextafter(3.1f, 4.0f);
      float sx = across(random) * 8.0f, sy = across(random) * 5.0f;
      // On the screen's edges: the first column (-160) and the top row (-100).
      if (random() % 8 == 0) sx = -160.0f;
      if (random() % 8 == 0) sy = -100.0f;
      p = {sx * z / f, sy * z / f, z, texture(random), texture(random)};
    }
    for (int t = 0; t + 2 < 60; t += 3) DrawTexturedTriangle(v[t], v[t + 1], v[t + 2], texels, fromScratch.pixels, f);
    std::copy(DepthBuffer, DepthBuffer + FramePixels, depthsFromScratch.begin());
    std::fill(DepthBuffer, DepthBuffer + FramePixels, 0xFFFFFFFFu);
    PreparedVertex ready[60];
    for (int k = 0; k < 60; ++k) PrepareVertex(v[k], f, ready[k]);
    for (int t = 0; t + 2 < 60; t += 3) DrawPreparedTriangle(ready[t], ready[t + 1], ready[t + 2], texels, prepared.pixels, f);
    ASSERT_TRUE(std::equal(std::begin(prepared.pixels), std::end(prepared.pixels), std::begin(fromScratch.pixels)))
        << "round " << round;
    ASSERT_TRUE(std::equal(depthsFromScratch.begin(), depthsFromScratch.end(), DepthBuffer)) << "round " << round;
    ASSERT_TRUE(prepared.GuardsIntact());
  }
}

}  // namespace
