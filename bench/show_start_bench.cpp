// Starting the show at a pattern order: the time from the start of the program's
// work (unpacking, loading, then running everything before the order unseen and
// unheard) to the presentation of the order's first frame, on the build's own
// datafile ("Vesper.dat" in the build folder, or VESPER_BENCH_DATAFILE), in virtual
// time on the headless display, as `vesper-capture --from ORDER` runs it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/show_frames.h"
#include "app/show_start.h"
#include "app/start_up.h"
#include "app/virtual_show.h"
#include "base/program_end.h"

namespace {
using Clock = std::chrono::steady_clock;

struct ProgramEnded {
  int status;
};
[[noreturn]] void ThrowProgramEnded(int status) { throw ProgramEnded{status}; }

struct FirstFrameSeen {
  uint16_t order;
};
// The first frame presented is the order's first: the run has done what was measured.
void StopAtFirstFrame(const ShowFrame& frame, void*) { throw FirstFrameSeen{frame.order}; }

char ScratchFolder[] = "/tmp/vesper-start-bench-XXXXXX";

void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path("/tmp", ignored);
  std::filesystem::remove_all(ScratchFolder, ignored);
}

bool PrepareDatafile() {
  if (mkdtemp(ScratchFolder) == nullptr || chdir(ScratchFolder) != 0) return false;
  std::atexit(RemoveScratchFolder);
  const char* chosen = std::getenv("VESPER_BENCH_DATAFILE");
  std::error_code failed;
  std::filesystem::copy_file(chosen != nullptr ? chosen : VESPER_DEFAULT_DATAFILE, "Vesper.dat",
                             std::filesystem::copy_options::overwrite_existing, failed);
  return !failed;
}

// Seconds from the start to the first frame of order; negative when it never came.
double TimeToOrder(uint16_t order) {
  PrepareVirtualShow(VirtualTimeSettings{60, nullptr, nullptr});
  StartShowAtOrder(order, nullptr);
  SetShowFrameObserver(StopAtFirstFrame, nullptr);
  SetProgramEndHook(ThrowProgramEnded);
  const Clock::time_point start = Clock::now();
  double seconds = -1;
  try {
    const char* const arguments[] = {"vesper"};
    RunShow(1, arguments);
  } catch (const FirstFrameSeen& seen) {
    if (seen.order == order) seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } catch (const ProgramEnded&) {
  }
  SetShowFrameObserver(nullptr, nullptr);
  SetProgramEndHook(nullptr);
  ForgetVirtualShow();
  return seconds;
}

void BM_FirstFrameOfOrder(benchmark::State& state) {
  static const bool prepared = PrepareDatafile();
  if (!prepared) {
    state.SkipWithError("no datafile");
    return;
  }
  const uint16_t order = static_cast<uint16_t>(state.range(0));
  double worst = 0;
  for (auto _ : state) {
    const double seconds = TimeToOrder(order);
    if (seconds < 0) {
      state.SkipWithError("the show never reached the order");
      return;
    }
    state.SetIterationTime(seconds);
    if (seconds > worst) worst = seconds;
  }
  state.counters["worst_ms"] = worst * 1000.0;
}
BENCHMARK(BM_FirstFrameOfOrder)->Arg(0)->Arg(14)->Arg(29)->Arg(39)->Arg(43)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
