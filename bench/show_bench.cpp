// The whole show in virtual time on the headless display, nothing encoded, in the
// one thread that runs everything: how many times faster than real time it runs,
// its slowest frame and the scene that frame belongs to, and the time from start to
// the first frame of the intro. The datafile is the build's own ("Vesper.dat" in
// the build folder, or VESPER_BENCH_DATAFILE); when the show cannot play it to its
// end, the tests' small datafile stands in, and the label says so.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/show_frames.h"
#include "app/start_up.h"
#include "app/virtual_show.h"
#include "base/frame_buffer.h"
#include "base/program_end.h"
#include "support/program_ended.h"
#ifdef VESPER_BENCH_TEST_DATAFILE
#include "app/show_fixture.h"
#endif

namespace {
using Clock = std::chrono::steady_clock;

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

using testsupport::ProgramEnded;
using testsupport::ThrowProgramEnded;

// One run of the show, measured from the frame observer in the CPU time of the one
// thread (other programs on the machine do not count; the music renders on this
// thread too). A frame's time runs from the previous frame's presentation to its
// own: the message pump, the position, the drawing, the pacing wait (virtual) and
// the presentation, with the music rendered for the time it covers.
struct ShowRunFigures {
  int status = -1;
  bool reachedEnd = false;  // the closing black frame was presented
  uint64_t frames = 0;
  double cpuSeconds = 0, wallSeconds = 0, showSeconds = 0;
  double startUpMs = 0;  // from the start to the first intro frame presented
  double startUpWallMs = 0;  // the same on the wall clock (file steps wait for the disk)
  double worstFrameMs = 0;
  int worstScene = -1;
  uint64_t worstFrame = 0;
  double sceneWorstMs[21] = {};
};

ShowRunFigures* Figures = nullptr;
double RunStartMs = 0, LastFrameMs = 0;
Clock::time_point RunStartWall;
bool IntroStarted = false;

void MeasureFrame(const ShowFrame& frame, void*) {
  const double now = ThreadMs();
  ShowRunFigures& figures = *Figures;
  ++figures.frames;
  if (frame.stage == ShowStage::Closing) figures.reachedEnd = true;
  if (!IntroStarted) {
    if (frame.stage != ShowStage::Loading) {
      IntroStarted = true;
      figures.startUpMs = now - RunStartMs;
      figures.startUpWallMs = std::chrono::duration<double, std::milli>(Clock::now() - RunStartWall).count();
    }
  } else {
    const double ms = now - LastFrameMs;
    if (ms > figures.sceneWorstMs[frame.scene]) figures.sceneWorstMs[frame.scene] = ms;
    if (ms > figures.worstFrameMs) {
      figures.worstFrameMs = ms;
      figures.worstScene = frame.scene;
      figures.worstFrame = frame.number;
    }
  }
  LastFrameMs = now;
}

ShowRunFigures RunShowOnce() {
  ShowRunFigures figures;
  Figures = &figures;
  IntroStarted = false;
  PrepareVirtualShow(VirtualTimeSettings{60, nullptr, nullptr});
  SetShowFrameObserver(MeasureFrame, nullptr);
  SetProgramEndHook(ThrowProgramEnded);
  const Clock::time_point wallStart = RunStartWall = Clock::now();
  RunStartMs = LastFrameMs = ThreadMs();
  try {
    const char* const arguments[] = {"vesper"};
    RunShow(1, arguments);
  } catch (const ProgramEnded& ended) {
    figures.status = ended.status;
  }
  figures.cpuSeconds = (ThreadMs() - RunStartMs) / 1000.0;
  figures.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
  figures.showSeconds = static_cast<double>(VirtualTimeNow()) / 44100.0;
  SetShowFrameObserver(nullptr, nullptr);
  SetProgramEndHook(nullptr);
  // Leaves nothing behind for the next run.
  ForgetVirtualShow();
  Figures = nullptr;
  return figures;
}

bool PlaysToTheEnd(const ShowRunFigures& figures) { return figures.status == 0 && figures.reachedEnd; }

char ScratchFolder[] = "/tmp/vesper-show-bench-XXXXXX";

void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path("/tmp", ignored);
  std::filesystem::remove_all(ScratchFolder, ignored);
}

// A scratch folder holding the datafile the show will play; its label for the report.
std::string PrepareDatafile() {
  if (mkdtemp(ScratchFolder) == nullptr || chdir(ScratchFolder) != 0) return "";
  std::atexit(RemoveScratchFolder);
  const char* chosen = std::getenv("VESPER_BENCH_DATAFILE");
  const std::string datafile = chosen != nullptr ? chosen : VESPER_DEFAULT_DATAFILE;
  std::error_code failed;
  std::filesystem::copy_file(datafile, "Vesper.dat", std::filesystem::copy_options::overwrite_existing, failed);
  if (!failed && PlaysToTheEnd(RunShowOnce())) return datafile;
  std::fprintf(stderr, "show_bench: the show cannot play %s to its end", datafile.c_str());
#ifdef VESPER_BENCH_TEST_DATAFILE
  std::fprintf(stderr, "; the tests' small datafile stands in\n");
  showtest::WriteShowDatafile("test-content");
  if (PlaysToTheEnd(RunShowOnce())) return "the tests' small datafile";
#endif
  std::fprintf(stderr, "\n");
  return "";
}

void BM_WholeShow(benchmark::State& state) {
  static const std::string datafile = PrepareDatafile();
  if (datafile.empty()) {
    state.SkipWithError("no datafile the show plays to its end");
    return;
  }
  ShowRunFigures worst;
  double cpu = 0, wall = 0, show = 0, startUp = 0, startUpWall = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    const ShowRunFigures figures = RunShowOnce();
    if (!PlaysToTheEnd(figures)) {
      state.SkipWithError("the show did not play to its end");
      return;
    }
    cpu += figures.cpuSeconds;
    wall += figures.wallSeconds;
    show += figures.showSeconds;
    frames += figures.frames;
    if (figures.startUpMs > startUp) startUp = figures.startUpMs;
    if (figures.startUpWallMs > startUpWall) startUpWall = figures.startUpWallMs;
    if (figures.worstFrameMs > worst.worstFrameMs) worst = figures;
  }
  state.counters["x_real_time"] = show / cpu;
  state.counters["x_real_time_wall"] = show / wall;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["mean_frame_ms"] = cpu * 1000.0 / static_cast<double>(frames);
  state.counters["worst_frame_ms"] = worst.worstFrameMs;
  state.counters["worst_scene"] = worst.worstScene;
  state.counters["start_up_ms"] = startUp;
  state.counters["start_up_wall_ms"] = startUpWall;
  std::string label = datafile + "; slowest frame " + std::to_string(worst.worstFrame) + "; worst ms by scene:";
  for (int scene = 0; scene <= 20; ++scene) {
    char part[24];
    std::snprintf(part, sizeof part, " %d:%.2f", scene, worst.sceneWorstMs[scene]);
    label += part;
  }
  state.SetLabel(label);
}
BENCHMARK(BM_WholeShow)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
