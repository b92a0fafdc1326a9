// The rasteriser's short cuts against the rules they stand for: a polygon wholly
// on the screen comes out of the four clip passes turned by one vertex a pass;
// every form of the span filler (one, four or eight pixels at once) fills and
// tests exactly as the pixel-by-pixel one does, and skipping a triangle's hidden
// rows before its texture steps are set up changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Every span filler form this build and processor have, the widest in use again afterwards.
std::vector<SpanFillerForm> AvailableForms() {
  std::vector<SpanFillerForm> forms;
  for (SpanFillerForm form : {SpanFillerForm::OnePixel, SpanFillerForm::FourPixels, SpanFillerForm::EightPixels}) {
    if (SpanFillerFormAvailable(form)) forms.push_back(form);
  }
  return forms;
}
struct WidestFormAfterwards {
  ~WidestFormAfterwards() { UseSpanFillerForm(WidestSpanFillerForm()); }
};
const char* FormName(SpanFillerForm form) {
  return form == SpanFillerForm::OnePixel ? "one pixel" : form == SpanFillerForm::FourPixels ? "four pixels" : "eight pixels";
}

TEST(SpanFillerForms, WidestIsAvailable) {
  EXPECT_TRUE(SpanFillerFormAvailable(SpanFillerForm::OnePixel));
  EXPECT_TRUE(SpanFillerFormAvailable(WidestSpanFillerForm()));
#if defined(__SSE2__)
  EXPECT_NE(WidestSpanFillerForm(), SpanFillerForm::OnePixel);
#endif
  std::printf("span filler forms here: %zu, the widest %s\n", AvailableForms().size(), FormName(WidestSpanFillerForm()));
}

// Spans of every length from 1 to the whole row (and right ends left of the left
// one), over depths some of which equal the span's, with wrapping steps; among
// them spans at the frame's last pixels. Skipping the hidden rows first and
// filling from there does the same as filling from the start.
TEST(SpanFillerForms, EveryFormFillsAndSkipsAsPixelByPixel) {
  WidestFormAfterwards restore;
  for (SpanFillerForm form : AvailableForms()) {
    ASSERT_TRUE(UseSpanFillerForm(form));
    std::mt19937 random(27);
    const uint32_t* texels = rastertest::CoordTexture();
    std::vector<uint32_t> frameA(FramePixels), frameB(FramePixels), frameC(FramePixels), scratch(FramePixels),
        depthA(FramePixels), depthB(FramePixels);
    for (uint32_t& d : depthA) d = random();
    std::copy(depthA.begin(), depthA.end(), DepthBuffer);
    int skippedSome = 0, skippedAll = 0;
    for (int round = 0; round < 3000; ++round) {
      const bool atTheEnd = round % 16 == 0;
      const int start = atTheEnd ? 199 - static_cast<int>(random() % 3) : static_cast<int>(random() % 200);
      const int rows = 1 + static_cast<int>(random() % 8);
      SpanEdges edges{};
      const uint32_t left = atTheEnd ? 300 + random() % 20 : random() % 320, width = random() % 330;
      edges.leftX = left << 16 | (random() & 0xFFFF);
      edges.rightX = (round % 10 == 0 ? (left > 3 ? left - 3 : 0) : left + width) << 16;
      edges.leftU = random();
      edges.leftV = random();
      edges.leftZ = round % 2 == 0 ? random() : random() % 4096;
      edges.leftXStep = atTheEnd ? 0 : static_cast<int32_t>(random() % 0x40000) - 0x20000;
      edges.rightXStep = static_cast<int32_t>(random() % 0x40000) - 0x20000;
      edges.leftUStep = static_cast<int32_t>(random());
      edges.leftVStep = static_cast<int32_t>(random());
      edges.leftZStep = static_cast<int32_t>(random() % 2000) - 1000;
      SpanGradients g{static_cast<int32_t>(random()), static_cast<int32_t>(random()),
                      round % 3 == 0 ? 0 : static_cast<int32_t>(random() % 64) - 32};
      // Only the rows the spans can reach are new each round: depths at, above
      // and below the span's, and in a quarter of the rounds nearer than all of it.
      // Copies and comparisons cover those rows, and every 32nd round the whole
      // buffers, so that a write anywhere else shows too.
      const bool whole = round % 32 == 0;
      const int lo = whole ? 0 : start * FrameWidth;
      const int hi = whole ? FramePixels : std::min(start + rows, FrameHeight) * FrameWidth;
      for (int n = start * FrameWidth; n < std::min(start + rows, FrameHeight) * FrameWidth; ++n) {
        frameA[n] = random();
        if (round % 4 == 1) {
          depthA[n] = random() % 4;
        } else {
          depthA[n] = round % 2 == 0 ? random() : edges.leftZ + static_cast<uint32_t>(random() % 64) - 32;
        }
      }
      const auto copy = [lo, hi](const uint32_t* from, uint32_t* to) { std::copy(from + lo, from + hi, to + lo); };
      const auto same = [lo, hi](const uint32_t* a, const uint32_t* b) { return std::equal(a + lo, a + hi, b + lo); };
      copy(frameA.data(), frameB.data());
      copy(frameA.data(), frameC.data());
      SpanEdges edgesB = edges, edgesSkipped = edges;

      copy(depthA.data(), DepthBuffer);
      FillSpansReadable(edgesB, g, start, start + rows, texels, frameB.data());
      copy(DepthBuffer, depthB.data());

      copy(depthA.data(), DepthBuffer);
      FillSpans(edges, g, start, start + rows, texels, frameA.data());
      ASSERT_TRUE(same(frameA.data(), frameB.data())) << FormName(form) << ", round " << round;
      ASSERT_TRUE(same(depthB.data(), DepthBuffer)) << FormName(form) << ", round " << round;
      ASSERT_EQ(edges.leftX, edgesB.leftX);
      ASSERT_EQ(edges.leftZ, edgesB.leftZ);

      // The same from the first row that writes, which the skip must not pass.
      copy(depthA.data(), DepthBuffer);
      const int firstRow = SkipHiddenSpans(edgesSkipped, g.dZ, start, start + rows);
      ASSERT_GE(firstRow, start);
      ASSERT_LE(firstRow, start + rows);
      ASSERT_TRUE(same(depthA.data(), DepthBuffer)) << "the skip wrote, round " << round;
      if (firstRow < start + rows) {
        ++skippedSome;
        SpanEdges oneRow = edgesSkipped;
        FillSpansReadable(oneRow, g, firstRow, firstRow + 1, texels, scratch.data());
        ASSERT_FALSE(same(depthA.data(), DepthBuffer)) << "row " << firstRow << " writes nothing, round " << round;
        copy(depthA.data(), DepthBuffer);
        FillSpans(edgesSkipped, g, firstRow, start + rows, texels, frameC.data());
      } else {
        ++skippedAll;
      }
      ASSERT_TRUE(same(frameC.data(), frameB.data())) << FormName(form) << ", round " << round;
      ASSERT_TRUE(same(depthB.data(), DepthBuffer)) << FormName(form) << ", round " << round;
      ASSERT_EQ(edgesSkipped.leftX, edgesB.leftX);
      ASSERT_EQ(edgesSkipped.leftU, edgesB.leftU);
      ASSERT_EQ(edgesSkipped.leftV, edgesB.leftV);
      ASSERT_EQ(edgesSkipped.leftZ, edgesB.leftZ);
      ASSERT_EQ(edgesSkipped.rightX, edgesB.rightX);
      // The next round starts from what the fills left.
      copy(DepthBuffer, depthA.data());
    }
    // Both outcomes of the skip came up often.
    EXPECT_GT(skippedSome, 1000);
    EXPECT_GT(skippedAll, 500);
  }
}

// Random triangles of every size and shape, many of them small, over each other
// at depths that often tie: in every form FillTriangle fills and tests exactly
// what the pixel-by-pixel filler with every step set up at once does.
TEST(SpanFillerForms, TrianglesFillAsWithEveryStepSetUpFirst) {
  WidestFormAfterwards restore;
  static rastertest::GuardedFrame fast, readable;
  std::vector<uint32_t> readableDepths(FramePixels);
  const uint32_t* texels = rastertest::CoordTexture();
  for (SpanFillerForm form : AvailableForms()) {
    ASSERT_TRUE(UseSpanFillerForm(form));
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
      fast.Reset(0);
      readable.Reset(0);
      std::fill(DepthBuffer, DepthBuffer + FramePixels, 0xFFFFFFFFu);
      std::fill(readableDepths.begin(), readableDepths.end(), 0xFFFFFFFFu);
      const int size = 3 << (round % 7);  // 3 to 192 pixels
      const int depthSpread = round % 3 == 0 ? 4 : 1 << 20;
      for (int t = 0; t < 300; ++t) {
        std::uniform_int_distribution<int> cx(0, 319), cy(0, 199), d(-size, size);
        const int x = cx(random), y = cy(random);
        const int32_t z = static_cast<int32_t>(random() % (8u << 20));
        ScreenVertex v[3];
        for (ScreenVertex& p : v) {
          p.x = static_cast<uint16_t>(std::clamp(x + d(random), 0, 319));
          p.y = static_cast<uint16_t>(std::clamp(y + (t % 5 == 0 ? 0 : d(random)), 0, 199));
          p.u = static_cast<uint16_t>(random());
          p.v = static_cast<uint16_t>(random());
          p.z = z + static_cast<int32_t>(random() % depthSpread);
        }
        std::swap_ranges(DepthBuffer, DepthBuffer + FramePixels, readableDepths.begin());
        FillTriangleReadable(v[0], v[1], v[2], texels, readable.pixels);
        std::swap_ranges(DepthBuffer, DepthBuffer + FramePixels, readableDepths.begin());
        FillTriangle(v[0], v[1], v[2], texels, fast.pixels);
      }
      ASSERT_TRUE(std::equal(std::begin(fast.pixels), std::end(fast.pixels), std::begin(readable.pixels)))
          << FormName(form) << ", round " << round;
      ASSERT_TRUE(std::equal(readableDepths.begin(), readableDepths.end(), DepthBuffer))
          << FormName(form) << ", round " << round;
      ASSERT_TRUE(fast.GuardsIntact());
    }
  }
}

// Triangles in front, crossing the near plane, wholly behind it, partly and
// wholly off the screen (past each of its edges), with vertices exactly on the
// plane and on the screen's edges: drawn from prepared vertices they fill and
// test the same pixels as drawn from scratch. In every other round the vertices
// of a triangle lie close together, so that many triangles are small.
TEST(PreparedTriangles, DrawAsTheWholeRasteriserDoes) {
  std::mt19937 random(27);
  std::uniform_real_distribution<float> across(-25.0f, 25.0f), depth(-2.0f, 60.0f), texture(-2.0f, 2.0f),
      near(-1.5f, 1.5f);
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
    const bool small = round % 2 == 1;
    float centreX = 0, centreY = 0, centreZ = 0;
    for (int k = 0; k < 60; ++k) {
      ClipVertex& p = v[k];
      if (small && k % 3 == 0) centreX = across(random) * 8.0f, centreY = across(random) * 5.0f, centreZ = depth(random);
      float z = small ? centreZ + near(random) : depth(random);
      // Just behind the plane (3.1 as a single is below 3.1) and just in front.
      if (random() % 8 == 0) z = random() % 2 == 0 ? 3.1f : std::nextafter(3.1f, 4.0f);
      float sx = small ? centreX + across(random) : across(random) * 8.0f;
      float sy = small ? centreY + across(random) : across(random) * 5.0f;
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
