// The slowest frames of the show, drawn alone: the particle wall and the tunnel, so
// that a change to them can be measured in seconds instead of a whole show. The show of the build's datafile ("Vesper.dat" in the build folder,
// or VESPER_BENCH_DATAFILE) is run in virtual time up to the tunnel's first frame,
// which loads every picture and scene; then each scene's script draws its frames
// straight into the frame buffer, one for every row of its orders, as the frame
// loop would (cleared, drawn, flashes), with nothing presented and no music.
//
//   BM_SceneFrames/S   every row of scene S once per pass (the wall, the tunnel, and
//                      the other scenes drawn in 3D): the mean frame and the
//                      worst one (each frame's best of the passes, so that another
//                      program's burst does not count)
//   BM_SlowestFrame/S  the worst frame of that sweep, drawn again and again
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/scene_scripts.h"
#include "app/show_table.h"
#include "base/frame_buffer.h"
#include "show_run.h"

namespace {
using benchshow::ThreadMs;

// Loads the show's assets by running it up to the first frame of the tunnel.
bool LoadShow() {
  return !benchshow::PrepareShowFolder("slow-frames-bench").empty() &&
         benchshow::RunShowToOrder(FirstOrderOf(SceneTunnel)) >= 0;
}

// One frame of a scene, and the shared eye state the scripts read before drawing it.
struct SceneFrame {
  uint16_t order, row;
  Vector3 eyePosition, eyeAngles;
};

// Every row of the scene's orders, in order, and the first frame of its end order.
std::vector<SceneFrame> FramesOf(int scene) {
  const TimelineScene& facts = SceneFacts(scene);
  std::vector<SceneFrame> frames;
  for (int order = facts.firstOrder; order <= facts.endOrder; ++order) {
    const int rows = order == facts.endOrder ? 1 : PatternRows;
    for (int row = 0; row < rows; ++row) {
      frames.push_back({static_cast<uint16_t>(order), static_cast<uint16_t>(row * facts.rowScaler), {}, {}});
    }
  }
  return frames;
}

void StartFromTheBeginning(int scene) {
  // Zero at the end of loading, and the tunnel is the first scene to move them.
  EyePosition = MakeVector(0, 0, 0);
  EyeAngles = MakeVector(0, 0, 0);
  StartScene(scene);
}

void DrawFrame(int scene, SceneFrame& frame) {
  frame.eyePosition = EyePosition;
  frame.eyeAngles = EyeAngles;
  FillFrame(0);
  DrawScene(scene, frame.order, frame.row);
  DrawSceneFlashes(scene, frame.order, frame.row);
}

// Each frame's time, the best of passes sweeps over the scene.
struct Sweep {
  std::vector<SceneFrame> frames;
  std::vector<double> bestMs;
  double meanMs = 0;
  size_t worst = 0;
};

Sweep SweepScene(int scene, int passes) {
  Sweep sweep;
  sweep.frames = FramesOf(scene);
  sweep.bestMs.assign(sweep.frames.size(), 1e9);
  for (int pass = 0; pass < passes; ++pass) {
    StartFromTheBeginning(scene);
    for (size_t k = 0; k < sweep.frames.size(); ++k) {
      const double start = ThreadMs();
      DrawFrame(scene, sweep.frames[k]);
      const double ms = ThreadMs() - start;
      if (ms < sweep.bestMs[k]) sweep.bestMs[k] = ms;
    }
  }
  double sum = 0;
  for (size_t k = 0; k < sweep.bestMs.size(); ++k) {
    sum += sweep.bestMs[k];
    if (sweep.bestMs[k] > sweep.bestMs[sweep.worst]) sweep.worst = k;
  }
  sweep.meanMs = sum / static_cast<double>(sweep.bestMs.size());
  return sweep;
}

std::string FrameName(const SceneFrame& frame) {
  return "order " + std::to_string(frame.order) + " row " + std::to_string(frame.row);
}

bool Loaded() {
  static const bool loaded = LoadShow();
  return loaded;
}

void BM_SceneFrames(benchmark::State& state) {
  if (!Loaded()) {
    state.SkipWithError("the show's datafile could not be loaded");
    return;
  }
  const int scene = static_cast<int>(state.range(0));
  Sweep sweep;
  for (auto _ : state) sweep = SweepScene(scene, 3);
  state.counters["frames"] = static_cast<double>(sweep.frames.size());
  state.counters["mean_frame_ms"] = sweep.meanMs;
  state.counters["worst_frame_ms"] = sweep.bestMs[sweep.worst];
  state.SetLabel("worst: " + FrameName(sweep.frames[sweep.worst]));
}
BENCHMARK(BM_SceneFrames)->Arg(SceneParticles)->Arg(SceneTunnel)->Unit(benchmark::kMillisecond)->Iterations(1);
// The other scenes that draw in 3D, for work on the rasteriser.
BENCHMARK(BM_SceneFrames)
    ->Arg(SceneWarpedGrid)
    ->Arg(ScenePolar)
    ->Arg(SceneSphere)
    ->Arg(SceneCapsule)
    ->Arg(SceneCemetery)
    ->Arg(SceneFlyThrough)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_SlowestFrame(benchmark::State& state) {
  if (!Loaded()) {
    state.SkipWithError("the show's datafile could not be loaded");
    return;
  }
  const int scene = static_cast<int>(state.range(0));
  const Sweep sweep = SweepScene(scene, 2);
  SceneFrame frame = sweep.frames[sweep.worst];
  const Vector3 position = frame.eyePosition, angles = frame.eyeAngles;
  for (auto _ : state) {
    EyePosition = position;
    EyeAngles = angles;
    DrawFrame(scene, frame);
  }
  state.SetLabel("scene " + std::to_string(scene) + ", " + FrameName(frame));
}
BENCHMARK(BM_SlowestFrame)->Arg(SceneParticles)->Arg(SceneTunnel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
