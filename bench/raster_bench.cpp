// The textured triangle filler on a full-screen mix of triangles (small,
// medium and large, at random depths), or on many small ones as in the show's
// scenes, in pixels per second, with each form of the span filler; the first
// mix through the whole rasteriser (near clip, projection, screen clip, fill);
// and a mesh's vertices through the vertex stage, one or four at a time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "base/frame_buffer.h"
#include "raster/depth_buffer.h"
#include "raster/textured_triangle.h"
#include "raster/triangle_fill.h"
#include "raster/vertex_stage.h"

namespace {

std::vector<uint32_t> Texture() {
  std::vector<uint32_t> texels(256 * 256);
  for (int n = 0; n < 256 * 256; ++n) texels[n] = static_cast<uint32_t>(n * 2654435761u) & 0x00FFFFFF;
  return texels;
}

// 600 triangles: sizes up to 12, 60 and 200 pixels, spread over the screen.
// Or, as in the show's scenes, 6000 small ones: sizes up to 4, 8 and 20 pixels
// (rows of a few pixels each, a third of them hidden behind the others).
std::vector<ScreenVertex> ScreenTriangles(bool small = false) {
  std::mt19937 random(7);
  std::vector<ScreenVertex> vertices;
  const int sizes[3] = {12, 60, 200}, smallSizes[3] = {4, 8, 20};
  for (int t = 0; t < (small ? 6000 : 600); ++t) {
    const int size = small ? smallSizes[t % 3] : sizes[t % 3];
    std::uniform_int_distribution<int> cx(0, 319), cy(0, 199), d(-size, size);
    const int x = cx(random), y = cy(random);
    const int32_t z = std::uniform_int_distribution<int32_t>(4 << 16, 200 << 16)(random);
    for (int k = 0; k < 3; ++k) {
      ScreenVertex v;
      v.x = static_cast<uint16_t>(std::clamp(x + d(random), 0, 319));
      v.y = static_cast<uint16_t>(std::clamp(y + d(random), 0, 199));
      v.u = static_cast<uint16_t>(random() & 0x3FF);
      v.v = static_cast<uint16_t>(random() & 0x3FF);
      v.z = z + d(random) * 1000;
      vertices.push_back(v);
    }
  }
  return vertices;
}

// Pixels one pass tests against the depth buffer: each triangle drawn alone
// into an empty frame, its written pixels counted.
int64_t PixelsPerPass(const std::vector<ScreenVertex>& v) {
  std::vector<uint32_t> white(256 * 256, 1);
  int64_t pixels = 0;
  for (size_t t = 0; t < v.size(); t += 3) {
    FillFrame(0);
    ClearDepthBuffer();
    FillTriangle(v[t], v[t + 1], v[t + 2], white.data(), FrameBuffer);
    for (uint32_t p : FrameBuffer) pixels += p != 0;
  }
  return pixels;
}

// form: the span filler's form, 0 one pixel, 1 four and 2 eight at once.
void BM_FillTriangles(benchmark::State& state) {
  const SpanFillerForm form = static_cast<SpanFillerForm>(state.range(1));
  if (!SpanFillerFormAvailable(form)) {
    state.SkipWithError("this processor or build does not have that form");
    return;
  }
  const std::vector<uint32_t> texels = Texture();
  const std::vector<ScreenVertex> v = ScreenTriangles(state.range(0) != 0);
  const int64_t pixels = PixelsPerPass(v);
  UseSpanFillerForm(form);
  for (auto _ : state) {
    ClearDepthBuffer();
    for (size_t t = 0; t < v.size(); t += 3) FillTriangle(v[t], v[t + 1], v[t + 2], texels.data(), FrameBuffer);
    benchmark::DoNotOptimize(FrameBuffer);
  }
  UseSpanFillerForm(WidestSpanFillerForm());
  state.counters["pixels/pass"] = static_cast<double>(pixels);
  state.counters["screens/pass"] = static_cast<double>(pixels) / FramePixels;
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FillTriangles)
    ->ArgNames({"small", "form"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The same kind of mix in camera space, a quarter of it crossing the screen
// edges or the near plane, through DrawTexturedTriangle.
void BM_DrawTexturedTriangles(benchmark::State& state) {
  const std::vector<uint32_t> texels = Texture();
  std::mt19937 random(11);
  std::vector<ClipVertex> v;
  for (int t = 0; t < 600; ++t) {
    const float size = (t % 3 == 0) ? 0.5f : (t % 3 == 1) ? 2.5f : 8.0f;
    std::uniform_real_distribution<float> spread(-size, size), cx(-9, 9), cy(-6, 6), depth(5, 40);
    const float x = cx(random), y = cy(random), z = depth(random);
    for (int k = 0; k < 3; ++k) {
      const float nearCut = (t % 4 == 0 && k == 0) ? -z + 1 : 0;
      v.push_back({x + spread(random), y + spread(random), z + nearCut + spread(random) * 0.1f,
                   std::uniform_real_distribution<float>(0, 4)(random),
                   std::uniform_real_distribution<float>(0, 4)(random)});
    }
  }
  for (auto _ : state) {
    ClearDepthBuffer();
    for (size_t t = 0; t < v.size(); t += 3) {
      DrawTexturedTriangle(v[t], v[t + 1], v[t + 2], texels.data(), FrameBuffer, 100.0f);
    }
    benchmark::DoNotOptimize(FrameBuffer);
  }
  state.counters["triangles/s"] = benchmark::Counter(600, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawTexturedTriangles)->Unit(benchmark::kMillisecond);

// 1024 vertices of a mesh around the eye (most in front, some behind, some off the
// screen) taken into camera space and prepared, as a scene object's are each frame.
// form: 0 one vertex at a time, 1 four at once.
void BM_PrepareVertices(benchmark::State& state) {
  const VertexStageForm form = static_cast<VertexStageForm>(state.range(0));
  if (!VertexStageFormAvailable(form)) {
    state.SkipWithError("this processor or build does not have that form");
    return;
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<float> across(-30, 30), depth(-5, 60), texture(0, 4);
  std::vector<ClipVertex> mesh(1024);
  for (ClipVertex& v : mesh) v = {across(random), across(random), depth(random), texture(random), texture(random)};
  Matrix4 view{};
  const float turn[3][3] = {{0.8f, 0.0f, -0.6f}, {0.0f, 1.0f, 0.0f}, {0.6f, 0.0f, 0.8f}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) view.m[r][c] = turn[r][c];
  }
  view.m[3][2] = 2.0f;
  view.m[3][3] = 1.0f;
  static PreparedVertex prepared[1024];
  UseVertexStageForm(form);
  for (auto _ : state) {
    PrepareVertices(view, mesh.data(), static_cast<int>(mesh.size()), 222.2f, prepared);
    benchmark::DoNotOptimize(prepared);
  }
  UseVertexStageForm(WidestVertexStageForm());
  state.counters["vertices/s"] = benchmark::Counter(1024, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrepareVertices)->ArgName("form")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
