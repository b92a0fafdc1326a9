/*
 * Compares the frame log of a live run with that of the capture, scene by scene, by the CRCs of
 * their pictures. Scenes with a frame budget are matched by frame number within the scene, the
 * others by their position in the music. The two comparisons are independent of each other and
 * return plain counts, which the print function turns into percentages.
 */
#include "scene_comparison.h"

#include <cstdio>
#include <set>
#include <tuple>

namespace {
// Keeps the log's order, so an index in the result is the frame's number in the scene. The
// pointers lead into the caller's vector, which must outlive them and not grow meanwhile.
std::vector<const LoggedFrame*> FramesOfScene(const std::vector<LoggedFrame>& frames, int scene) {
  std::vector<const LoggedFrame*> found;
  for (const LoggedFrame& frame : frames) {
    if (frame.scene == scene && frame.hasPosition) found.push_back(&frame);
  }
  return found;
}

// The rate counts intervals, not frames: 51 frames over 1000 ms are 50 a second. A span of zero or
// less gives 0 instead of a division by it.
double FramesASecond(const std::vector<const LoggedFrame*>& frames) {
  if (frames.size() < 2) return 0;
  const double span = frames.back()->presentedMs - frames.front()->presentedMs;
  return span > 0 ? 1000.0 * static_cast<double>(frames.size() - 1) / span : 0;
}
}  // namespace

std::vector<PacedSceneComparison> ComparePacedScenes(const std::vector<LoggedFrame>& live,
                                                     const std::vector<LoggedFrame>& capture) {
  std::vector<PacedSceneComparison> scenes;
  for (int scene = 1; scene <= SceneCount; ++scene) {
    // Scenes count from 1, the table from 0.
    const unsigned budget = TimelineScenes[scene - 1].budgetMs;
    if (budget == 0) continue;
    const std::vector<const LoggedFrame*> liveFrames = FramesOfScene(live, scene);
    const std::vector<const LoggedFrame*> captureFrames = FramesOfScene(capture, scene);
    // Skipping a scene that either log lacks also keeps liveFrames above 0, which the printed
    // percentage divides by.
    if (liveFrames.empty() || captureFrames.empty()) continue;
    PacedSceneComparison result{scene, budget, liveFrames.size(), captureFrames.size(),
                                FramesASecond(liveFrames), FramesASecond(captureFrames), 0};
    for (size_t i = 0; i < liveFrames.size(); ++i) {
      // Live frame 5 is held against capture frames 4, 5 and 6, frame 0 against 0 and 1. Live
      // frames beyond the capture's end find no candidate and count as different. The break counts
      // a live frame once even when neighbouring capture frames are identical.
      const size_t from = i == 0 ? 0 : i - 1;
      for (size_t j = from; j <= i + 1 && j < captureFrames.size(); ++j) {
        if (captureFrames[j]->crc == liveFrames[i]->crc) {
          ++result.alike;
          break;
        }
      }
    }
    scenes.push_back(result);
  }
  return scenes;
}

PositionComparison CompareUnpacedScenesByPosition(const std::vector<LoggedFrame>& live,
                                                  const std::vector<LoggedFrame>& capture) {
  using Position = std::tuple<int, uint32_t, uint32_t>;
  // Several frames can fall on one row, so a position may have more than one picture. If the
  // capture showed CRCs 7 and 8 there and live frames show 7, 8 and 9, that is 3 frames and 2
  // alike.
  std::set<Position> ran;
  std::set<std::tuple<int, uint32_t, uint32_t, uint32_t>> shown;
  for (const LoggedFrame& frame : capture) {
    if (!frame.hasPosition) continue;
    ran.emplace(frame.scene, frame.order, frame.row);
    shown.emplace(frame.scene, frame.order, frame.row, frame.crc);
  }
  PositionComparison result;
  for (const LoggedFrame& frame : live) {
    // The range check has to come before the scene number is used as an index, here into the table
    // and below into the counts.
    if (!frame.hasPosition || frame.scene < 1 || frame.scene > SceneCount) continue;
    if (TimelineScenes[frame.scene - 1].budgetMs != 0 || ran.count({frame.scene, frame.order, frame.row}) == 0) continue;
    ++result.frames[frame.scene];
    if (shown.count({frame.scene, frame.order, frame.row, frame.crc}) != 0) ++result.alike[frame.scene];
  }
  return result;
}

void PrintSceneComparison(const std::vector<PacedSceneComparison>& scenes, const PositionComparison& unpaced) {
  size_t frames = 0, alike = 0;
  for (int scene = 1; scene <= SceneCount; ++scene) {
    frames += unpaced.frames[scene];
    alike += unpaced.alike[scene];
  }
  if (frames == 0) {
    std::printf("unpaced scenes against the capture: no position in common\n");
  } else {
    std::printf("unpaced scenes against the capture at the same order, row and scene: %zu of %zu frames the same "
                "picture (%.1f %%); per scene",
                alike, frames, 100.0 * static_cast<double>(alike) / static_cast<double>(frames));
    for (int scene = 1; scene <= SceneCount; ++scene) {
      if (unpaced.frames[scene] == 0) continue;
      std::printf(" %d:%.0f%%", scene,
                  100.0 * static_cast<double>(unpaced.alike[scene]) / static_cast<double>(unpaced.frames[scene]));
    }
    std::printf("\n");
  }
  if (scenes.empty()) {
    std::printf("paced scenes against the capture: none that both ran\n");
    return;
  }
  std::printf("paced scenes against the capture (frames a second; live frames showing the capture's frame of the\n"
              "same number in the scene, one either side allowed):\n");
  std::printf("  scene  budget  live/s  capture/s  difference   same picture\n");
  for (const PacedSceneComparison& s : scenes) {
    // Relative to the capture: 45 live against 50 is -10.0 %. Where the capture has no rate, 0 is
    // printed.
    const double difference = s.captureRate > 0 ? 100.0 * (s.liveRate - s.captureRate) / s.captureRate : 0;
    std::printf("  %5d  %3u ms  %6.1f  %9.1f  %+8.1f %%   %5.1f %% of %zu (capture %zu frames)\n", s.scene, s.budgetMs,
                s.liveRate, s.captureRate, difference, 100.0 * static_cast<double>(s.alike) / static_cast<double>(s.liveFrames),
                s.liveFrames, s.captureFrames);
  }
}
