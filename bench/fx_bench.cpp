// One frame of every 2D effect, as the timeline draws them.
#include <benchmark/benchmark.h>

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"
#include "formats/picture.h"
#include "fx/blits.h"
#include "fx/polar_pattern.h"
#include "fx/ray_casters.h"
#include "fx/ring_interference.h"
#include "fx/ripple.h"
#include "fx/roto_zoom.h"
#include "fx/sine_warp.h"
#include "fx/warp_grid.h"

namespace {

// A full-screen picture and a texture with varied pixels, made once.
struct BenchInputs {
  // 320 x 200, the source for the blits, the zoom, the rings and the ripple.
  Picture picture;
  // 256 x 256, the source for the warp grid and the polar pattern.
  Picture texture;
};

// The static's initialiser runs once, on the first call, and also computes the lookup tables. Each
// benchmark calls this before its loop, so that cost stays out of the timing and any single
// benchmark can be run alone.
const BenchInputs& Inputs() {
  static BenchInputs inputs = [] {
    ComputeLookupTables();
    BenchInputs made{MakePicture(320, 200), MakePicture(256, 256)};
    // The cast makes the product unsigned, so it wraps instead of overflowing. The shift applies
    // to the whole product and leaves 24 bits, with the top byte clear: n = 1 gives 0x9E3779B1 >>
    // 8 = 0x9E3779.
    for (int n = 0; n < 320 * 200; ++n) made.picture.pixels[n] = static_cast<uint32_t>(n) * 2654435761u >> 8;
    // The mask likewise applies after the multiplication: n = 1 gives 0x009E37.
    for (int n = 0; n < 256 * 256; ++n) made.texture.pixels[n] = static_cast<uint32_t>(n) * 40503u & 0xFFFFFF;
    return made;
  }();
  return inputs;
}

void BM_BlitScaled(benchmark::State& state) {
  const Picture& picture = Inputs().picture;
  for (auto _ : state) {
    BlitScaled(picture, 0, 0, 200);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitScaled)->Unit(benchmark::kMicrosecond);

void BM_BlitAdditive(benchmark::State& state) {
  const Picture& picture = Inputs().picture;
  for (auto _ : state) {
    BlitAdditive(picture, 0, 0, 100);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitAdditive)->Unit(benchmark::kMicrosecond);

void BM_BlitKeyed(benchmark::State& state) {
  const Picture& picture = Inputs().picture;
  for (auto _ : state) {
    BlitKeyed(picture, 0, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitKeyed)->Unit(benchmark::kMicrosecond);

void BM_BlurRows(benchmark::State& state) {
  // Puts varied pixels in the frame before the blur is timed. This happens once, not per
  // iteration, so the cost of the blit is not counted.
  BlitKeyed(Inputs().picture, 0, 0, 0);
  const int passes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BlurRowsRepeated(passes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlurRows)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(9)->Arg(17)->Unit(benchmark::kMicrosecond);

// The one-pixel-at-a-time form, for comparison.
void BM_BlurRowsPlain(benchmark::State& state) {
  BlitKeyed(Inputs().picture, 0, 0, 0);
  const int passes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Setup and pass counts match BM_BlurRows, so the two results for the same argument differ
    // only by the pixel form.
    BlurRowsRepeatedAs(PixelForm::OneAtATime, passes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlurRowsPlain)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(9)->Arg(17)->Unit(benchmark::kMicrosecond);

void BM_RotoZoom(benchmark::State& state) {
  const Picture& picture = Inputs().picture;
  uint8_t angle = 0;
  for (auto _ : state) {
    // The 8-bit angle wraps from 255 to 0, so 256 iterations go through all its values and the
    // time is an average over them.
    RotoZoom(picture.pixels, angle++, 100);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RotoZoom)->Unit(benchmark::kMicrosecond);

void BM_TunnelFrame(benchmark::State& state) {
  const Picture& texture = Inputs().texture;
  float z = 0;
  for (auto _ : state) {
    // The cast must come before the render: RenderWarpGrid receives only the texture and takes the
    // grid from shared state. Moving z makes every frame's grid different.
    CastTunnelGrid(MakeVector(10, -20, z), MatRotateXYZ(MatIdentity(), MakeVector(0.1f, 0.2f, z / 1000)));
    RenderWarpGrid(texture);
    z += 7;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TunnelFrame)->Unit(benchmark::kMicrosecond);

void BM_PlaneFrame(benchmark::State& state) {
  const Picture& texture = Inputs().texture;
  float z = 0;
  for (auto _ : state) {
    CastPlaneGrid(MakeVector(5, -30, z), MatRotateXYZ(MatIdentity(), MakeVector(0.3f, 0.1f, z / 1000)));
    RenderWarpGrid(texture);
    z += 7;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlaneFrame)->Unit(benchmark::kMicrosecond);

void BM_SineWarpFrame(benchmark::State& state) {
  const Picture& texture = Inputs().texture;
  uint32_t k1 = 0, k2 = 0;
  for (auto _ : state) {
    // Both counters are unsigned, so k2 may step below zero: the first call passes 8 and
    // 4294967292.
    SineWarpGrid(k1 += 8, k2 -= 4);
    RenderWarpGrid(texture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SineWarpFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderWarpGrid(benchmark::State& state) {
  const Picture& texture = Inputs().texture;
  // The grid is made once, outside the loop, so only the rendering is timed. Comparing with
  // BM_SineWarpFrame shows what making the grid costs.
  SineWarpGrid(8, 4);
  for (auto _ : state) {
    RenderWarpGrid(texture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderWarpGrid)->Unit(benchmark::kMicrosecond);

void BM_RingsFrame(benchmark::State& state) {
  const Picture& picture = Inputs().picture;
  int t = 0;
  for (auto _ : state) {
    // The two coordinate pairs move towards each other and then apart: (96, 36) and (224, 164) at
    // t = 0, both (160, 100) at t = 64, (223, 163) and (97, 37) at t = 127, then back to the
    // start. They stay within 320 x 200 throughout.
    RingInterference(RingTable, 96 + t % 128, 36 + t % 128, 224 - t % 128, 164 - t % 128);
    InvertByMask(picture.pixels, MaskSense::InvertWhereSet);
    ++t;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RingsFrame)->Unit(benchmark::kMicrosecond);

void BM_RippleAndBandsFrame(benchmark::State& state) {
  const Picture& picture = Inputs().picture;
  uint8_t a = 0;
  for (auto _ : state) {
    // The product is an int and the cast wraps it to 8 bits: a = 100 gives 300, passed as 44. The
    // two arguments therefore advance at different rates.
    RippleDistort(picture.pixels, a, static_cast<uint8_t>(a * 3), 230);
    RingInterference(BandTable, 120, 60, 200, 140);
    InvertByMask(WorkBuffer, MaskSense::InvertWhereClear);
    ++a;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RippleAndBandsFrame)->Unit(benchmark::kMicrosecond);

void BM_RippleDistort(benchmark::State& state) {
  const Picture& picture = Inputs().picture;
  uint8_t a = 0;
  for (auto _ : state) {
    // The ripple step of BM_RippleAndBandsFrame by itself, to show its share of that frame.
    RippleDistort(picture.pixels, a++, 50, 230);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RippleDistort)->Unit(benchmark::kMicrosecond);

void BM_PolarPattern(benchmark::State& state) {
  const Picture& texture = Inputs().texture;
  PolarPoint points[4] = {{96, 36}, {224, 164}, {150, 90}, {200, 40}};
  uint8_t offset = 0;
  for (auto _ : state) {
    // Only the offset is advanced by the loop, wrapping after 255.
    PolarPattern(points, offset++, texture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PolarPattern)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
