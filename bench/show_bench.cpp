// The whole show in virtual time on the headless display, nothing encoded, in the
// one thread that runs everything: how many times faster than real time it runs,
// how much of that time the music's rendering takes, the slowest frame of each scene
// and of the whole show, and the time from start to the first frame of the intro.
// Frames in virtual time are the same in every run, so a frame's time is its best
// of the runs: a burst of another program on the machine does not make a frame slow.
// At the end it says whether each aim is met. The datafile is the build's own
// ("Vesper.dat" in the build folder, or VESPER_BENCH_DATAFILE).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/show_frames.h"
#include "app/start_up.h"
#include "app/virtual_show.h"
#include "base/frame_buffer.h"
#include "base/program_end.h"
#include "base/timing.h"
#include "display/display.h"
#include "music/virtual_time.h"
#include "show_run.h"

namespace {
using Clock = std::chrono::steady_clock;

using benchshow::ProgramEnded;
using benchshow::ThreadMs;
using benchshow::ThrowProgramEnded;

// The aims on an idle machine, one core.
constexpr double AimSlowestFrameMs = 1.0;
constexpr double AimTimesRealTime = 120.0;
constexpr double AimStartUpMs = 80.0;

constexpr int SceneSlots = SceneClosingFrame + 1;

// One frame as the runs saw it: where it belongs and its best time.
struct FrameFigure {
  uint8_t scene = 0;
  uint16_t order = 0, row = 0;
  double bestMs = 1e9;
};

// One run of the show, measured in the CPU time of the one thread (other programs on
// the machine do not count; the music renders on this thread too). A frame's time runs
// from the previous frame's presentation to its own: the message pump, the position,
// the drawing, the pacing wait (virtual) and the presentation, with the music rendered
// for the time it covers. The frames and the music's steps are timed on the monotonic
// clock: a read of the thread's CPU clock is a system call (1.3 us on the project's
// machine, some 46,000 a run), which would be counted against the show.
struct ShowRunFigures {
  int status = -1;
  bool reachedEnd = false;  // the closing black frame was presented
  uint64_t frames = 0;
  double cpuSeconds = 0, wallSeconds = 0, showSeconds = 0;
  double musicSeconds = 0;  // rendering the music (and stepping virtual time)
  double startUpMs = 0;  // from the start to the first intro frame presented
  double startUpWallMs = 0;  // the same on the wall clock (file steps wait for the disk)
};

ShowRunFigures* Figures = nullptr;
// Every frame after the first intro frame, by number: best of all runs so far.
std::vector<FrameFigure> FrameBests;
double RunStartMs = 0, LastFrameMs = 0, MusicMs = 0;

double StepMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }
Clock::time_point RunStartWall;
bool IntroStarted = false;

void MeasureFrame(const ShowFrame& frame, void*) {
  const double now = StepMs();
  ShowRunFigures& figures = *Figures;
  ++figures.frames;
  if (frame.stage == ShowStage::Closing) figures.reachedEnd = true;
  if (!IntroStarted) {
    if (frame.stage != ShowStage::Loading) {
      IntroStarted = true;
      figures.startUpMs = ThreadMs() - RunStartMs;
      figures.startUpWallMs = std::chrono::duration<double, std::milli>(Clock::now() - RunStartWall).count();
    }
  } else {
    if (frame.number >= FrameBests.size()) FrameBests.resize(frame.number + 1);
    FrameFigure& best = FrameBests[frame.number];
    best.scene = frame.scene < SceneSlots ? frame.scene : 0;
    best.order = frame.order;
    best.row = frame.row;
    const double ms = now - LastFrameMs;
    if (ms < best.bestMs) best.bestMs = ms;
  }
  LastFrameMs = now;
}

// Virtual time's own steps, timed: waiting for the previous flip before a present,
// and Delay's waits in the paced scenes; both render the music they cover.
void TimedWaitForFlip() {
  const double start = StepMs();
  WaitForVirtualFlip();
  MusicMs += StepMs() - start;
}

void TimedWait(uint32_t ms) {
  const double start = StepMs();
  WaitVirtualMilliseconds(ms);
  MusicMs += StepMs() - start;
}

ShowRunFigures RunShowOnce() {
  ShowRunFigures figures;
  Figures = &figures;
  IntroStarted = false;
  MusicMs = 0;
  PrepareVirtualShow(VirtualTimeSettings{60, nullptr, nullptr});
  // The steps PrepareVirtualShow installs, each wrapped in a stopwatch.
  SetPresentHooks(TimedWaitForFlip, QueueVirtualFlip);
  SetClockSource(ClockSource{ReadVirtualMilliseconds, TimedWait});
  SetShowFrameObserver(MeasureFrame, nullptr);
  SetProgramEndHook(ThrowProgramEnded);
  const Clock::time_point wallStart = RunStartWall = Clock::now();
  RunStartMs = ThreadMs();
  LastFrameMs = StepMs();
  try {
    const char* const arguments[] = {"vesper"};
    RunShow(1, arguments);
  } catch (const ProgramEnded& ended) {
    figures.status = ended.status;
  }
  figures.cpuSeconds = (ThreadMs() - RunStartMs) / 1000.0;
  figures.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
  figures.showSeconds = static_cast<double>(VirtualTimeNow()) / 44100.0;
  figures.musicSeconds = MusicMs / 1000.0;
  SetShowFrameObserver(nullptr, nullptr);
  SetProgramEndHook(nullptr);
  // Leaves nothing behind for the next run.
  ForgetVirtualShow();
  Figures = nullptr;
  return figures;
}

bool PlaysToTheEnd(const ShowRunFigures& figures) { return figures.status == 0 && figures.reachedEnd; }

// A scratch folder holding the datafile the show will play; its label for the report.
std::string PrepareDatafile() {
  const std::string datafile = benchshow::PrepareShowFolder("show-bench");
  if (datafile.empty()) return "";
  if (PlaysToTheEnd(RunShowOnce())) return datafile;
  std::fprintf(stderr, "show_bench: the show cannot play %s to its end\n", datafile.c_str());
  return "";
}

// What the report after the benchmark says.
struct Report {
  bool measured = false;
  std::string datafile;
  double timesRealTime = 0, showSeconds = 0, cpuSeconds = 0, musicSeconds = 0, startUpMs = 0;
  uint64_t frames = 0;
  FrameFigure sceneWorst[SceneSlots];
  uint64_t sceneWorstFrame[SceneSlots] = {};
  FrameFigure worst;
  uint64_t worstFrame = 0;
};
Report Summary;

void BM_WholeShow(benchmark::State& state) {
  static const std::string datafile = PrepareDatafile();
  if (datafile.empty()) {
    state.SkipWithError("no datafile the show plays to its end");
    return;
  }
  // The runs from here on are the ones measured (the datafile's check above warmed up).
  FrameBests.clear();
  double cpu = 0, wall = 0, show = 0, music = 0, startUp = 1e9, startUpWall = 1e9;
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
    music += figures.musicSeconds;
    frames += figures.frames;
    if (figures.startUpMs < startUp) startUp = figures.startUpMs;
    if (figures.startUpWallMs < startUpWall) startUpWall = figures.startUpWallMs;
  }
  Report& r = Summary;
  r = Report{};
  r.measured = true;
  r.datafile = datafile;
  for (uint64_t n = 0; n < FrameBests.size(); ++n) {
    const FrameFigure& f = FrameBests[n];
    if (f.bestMs >= 1e9) continue;
    if (f.bestMs > r.sceneWorst[f.scene].bestMs || r.sceneWorst[f.scene].bestMs >= 1e9) {
      r.sceneWorst[f.scene] = f;
      r.sceneWorstFrame[f.scene] = n;
    }
    if (f.bestMs > r.worst.bestMs || r.worst.bestMs >= 1e9) {
      r.worst = f;
      r.worstFrame = n;
    }
  }
  const double runs = static_cast<double>(state.iterations());
  r.timesRealTime = show / cpu;
  r.showSeconds = show / runs;
  r.cpuSeconds = cpu / runs;
  r.musicSeconds = music / runs;
  r.startUpMs = startUp;
  r.frames = frames / state.iterations();
  state.counters["x_real_time"] = show / cpu;
  state.counters["x_real_time_wall"] = show / wall;
  state.counters["music_share"] = music / cpu;
  state.counters["frames"] = static_cast<double>(frames) / runs;
  state.counters["mean_frame_ms"] = cpu * 1000.0 / static_cast<double>(frames);
  state.counters["worst_frame_ms"] = r.worst.bestMs;
  state.counters["worst_scene"] = r.worst.scene;
  state.counters["start_up_ms"] = startUp;
  state.counters["start_up_wall_ms"] = startUpWall;
  state.SetLabel(datafile);
}
BENCHMARK(BM_WholeShow)->Unit(benchmark::kSecond)->Iterations(3);

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

void PrintReport(const Report& r) {
  if (!r.measured) return;
  std::printf("\nThe whole show (%s), %.1f s of show, %llu frames; each frame's best of the runs:\n",
              r.datafile.c_str(), r.showSeconds, static_cast<unsigned long long>(r.frames));
  std::printf("  scene  worst ms  frame   order  row\n");
  for (int scene = 0; scene < SceneSlots; ++scene) {
    const FrameFigure& f = r.sceneWorst[scene];
    if (f.bestMs >= 1e9) continue;
    std::printf("  %5d  %8.3f  %6llu  %5u  %3u\n", scene, f.bestMs,
                static_cast<unsigned long long>(r.sceneWorstFrame[scene]), f.order, f.row);
  }
  std::printf("  (scene %d: the intro; %d: the closing frame)\n", SceneLoadingOrIntro, SceneClosingFrame);
  std::printf("CPU time %.2f s a run, of which the music %.2f s (%.0f %%), drawing and the rest %.2f s\n",
              r.cpuSeconds, r.musicSeconds, 100.0 * r.musicSeconds / r.cpuSeconds,
              r.cpuSeconds - r.musicSeconds);
  std::printf("Aims (idle machine, one core):\n");
  std::printf("  slowest frame        %8.3f ms  (scene %u, frame %llu)  aim at most %.1f ms: %s\n", r.worst.bestMs,
              r.worst.scene, static_cast<unsigned long long>(r.worstFrame), AimSlowestFrameMs,
              Verdict(r.worst.bestMs <= AimSlowestFrameMs));
  std::printf("  whole show           %8.1f times real time      aim at least %.0f times: %s\n", r.timesRealTime,
              AimTimesRealTime, Verdict(r.timesRealTime >= AimTimesRealTime));
  std::printf("  start-up             %8.1f ms                    aim at most %.0f ms: %s\n", r.startUpMs,
              AimStartUpMs, Verdict(r.startUpMs <= AimStartUpMs));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintReport(Summary);
  return 0;
}
