// Starting the show at a pattern order: the time from the start of the program's
// work (unpacking, loading, then running everything before the order unseen and
// unheard) to the presentation of the order's first frame, on the build's own
// datafile ("Vesper.dat" in the build folder, or VESPER_BENCH_DATAFILE), in virtual
// time on the headless display, as `vesper-capture --from ORDER` runs it.
#include <benchmark/benchmark.h>

#include "app/show_table.h"
#include "app/virtual_show.h"
#include "show_run.h"

namespace {

void BM_FirstFrameOfOrder(benchmark::State& state) {
  static const bool prepared = !benchshow::PrepareShowFolder("start-bench").empty();
  if (!prepared) {
    state.SkipWithError("no datafile");
    return;
  }
  const uint16_t order = static_cast<uint16_t>(state.range(0));
  double worst = 0;
  for (auto _ : state) {
    const double seconds = benchshow::RunShowToOrder(order);
    ForgetVirtualShow();
    if (seconds < 0) {
      state.SkipWithError("the show never reached the order");
      return;
    }
    state.SetIterationTime(seconds);
    if (seconds > worst) worst = seconds;
  }
  state.counters["worst_ms"] = worst * 1000.0;
}
// The start, the first scene after the tunnel, the particles, the fly-through, and
// the last order: each skips more of the show than the one before.
BENCHMARK(BM_FirstFrameOfOrder)
    ->Arg(FirstOrderOf(SceneBooms))
    ->Arg(FirstOrderOf(SceneWarpedGrid))
    ->Arg(FirstOrderOf(SceneParticles))
    ->Arg(FirstOrderOf(SceneFlyThrough))
    ->Arg(LastShowOrder())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
