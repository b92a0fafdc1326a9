/*
 * Groups the times between neighbouring log frames by scene and sums each scene up against its
 * target interval. LatePacedFrames works on those results, so it takes MeasureSceneIntervals'
 * output, not the log.
 */
#include "frame_intervals.h"

#include <cmath>

#include "app/show_table.h"
#include "probe_statistics.h"

std::vector<SceneIntervals> MeasureSceneIntervals(const std::vector<LoggedFrame>& frames, double refreshHz) {
  const double refreshMs = 1000.0 / refreshHz;
  std::vector<SceneIntervals> scenes;
  for (int scene = 1; scene <= SceneCount; ++scene) {
    std::vector<double> intervals;
    for (size_t k = 1; k < frames.size(); ++k) {
      // The step from one scene to the next belongs to neither.
      if (frames[k].scene == scene && frames[k - 1].scene == scene) {
        intervals.push_back(frames[k].presentedMs - frames[k - 1].presentedMs);
      }
    }
    if (intervals.empty()) continue;
    const unsigned budget = TimelineScenes[scene - 1].budgetMs;
    const double target = budget != 0 ? budget : refreshMs;
    // With a budget of 40 ms, an interval of 42.5 is late; without one, at 60 Hz, only those over
    // 33.3 ms are.
    const double lateAfter = budget != 0 ? target + 2 : 2 * refreshMs;
    unsigned within = 0, late = 0;
    for (const double interval : intervals) {
      if (std::fabs(interval - target) <= 2) ++within;
      if (interval > lateAfter) ++late;
    }
    scenes.push_back(SceneIntervals{scene, intervals.size() + 1, budget, target, Median(intervals), within, late});
  }
  return scenes;
}

unsigned LatePacedFrames(const std::vector<SceneIntervals>& scenes) {
  unsigned late = 0;
  for (const SceneIntervals& scene : scenes) late += scene.budgetMs != 0 ? scene.late : 0;
  return late;
}
