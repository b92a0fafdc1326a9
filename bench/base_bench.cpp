// The lookup tables computed while loading, and the matrix work of every 3D frame.
#include <benchmark/benchmark.h>

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"
#include "raster/math3d.h"

namespace {

// Times the table calculations, the frame fill and the matrix routines one by one, with no disk
// input. Fixed inputs are built before each loop and stay out of the timing. DoNotOptimize and
// ClobberMemory make results count as used, so the compiler cannot drop the work.
void BM_PolarTable(benchmark::State& state) {
  for (auto _ : state) {
    ComputePolarTable();
    benchmark::DoNotOptimize(PolarTable);
  }
}
BENCHMARK(BM_PolarTable)->Unit(benchmark::kMillisecond);

void BM_RingAndBandTables(benchmark::State& state) {
  for (auto _ : state) {
    ComputeRingAndBandTables();
    benchmark::DoNotOptimize(RingTable);
  }
}
BENCHMARK(BM_RingAndBandTables)->Unit(benchmark::kMillisecond);

void BM_FillFrame(benchmark::State& state) {
  for (auto _ : state) {
    FillFrame(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillFrame);

void BM_MatMultiply(benchmark::State& state) {
  Matrix4 m = MatRotateXYZ(MatIdentity(), MakeVector(0.1f, 0.2f, 0.3f));
  const Matrix4 step = MatTranslate(MatIdentity(), MakeVector(1e-3f, 0, 0));
  for (auto _ : state) {
    // Each product feeds the next call, so the calls form a chain and cannot overlap in the
    // processor. The step is tiny, which keeps the values growing slowly.
    m = MatMultiply(m, step);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_MatMultiply);

void BM_TransformPoint(benchmark::State& state) {
  const Matrix4 m = MatTranslate(MatRotateXYZ(MatIdentity(), MakeVector(0.1f, 0.2f, 0.3f)), MakeVector(1, 2, 3));
  Vector3 p = MakeVector(1, 2, 3);
  for (auto _ : state) {
    p = TransformPoint(m, p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_TransformPoint);

void BM_MatInverse(benchmark::State& state) {
  const Matrix4 m = MatTranslate(MatRotateXYZ(MatIdentity(), MakeVector(0.1f, 0.2f, 0.3f)), MakeVector(1, 2, 3));
  // The input stays the same, so unlike the two benchmarks above no call waits for the previous
  // result.
  for (auto _ : state) benchmark::DoNotOptimize(MatInverse(m));
}
BENCHMARK(BM_MatInverse);

}  // namespace

BENCHMARK_MAIN();
