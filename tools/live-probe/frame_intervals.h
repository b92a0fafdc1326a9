#pragma once
// The intervals between the presented frames of each scene, from a frame log, against
// the scene's pace: its budget where the show's table gives it one, otherwise one
// refresh of the display.
#include <cstddef>
#include <vector>

#include "frame_matching.h"

struct SceneIntervals {
  int scene;
  size_t frames;        // the scene's frames (one more than its intervals)
  unsigned budgetMs;    // 0: not paced
  double targetMs;      // the budget, or one refresh
  double medianMs;
  unsigned within;      // intervals within 2 ms of the target
  unsigned late;        // paced: over the budget + 2 ms; not paced: over two refreshes
};

// Every scene with at least one interval, in scene order. An interval counts for a scene
// when both its frames are that scene's.
std::vector<SceneIntervals> MeasureSceneIntervals(const std::vector<LoggedFrame>& frames, double refreshHz);

// The late frames of the paced scenes.
unsigned LatePacedFrames(const std::vector<SceneIntervals>& scenes);
