#pragma once
// The paced scenes live against the capture: a paced scene steps its animation once a
// frame, so the two show the same pictures only when they run the same number of frames
// a second. Per scene: the frames a second of each, and how many live frames show the
// picture of the capture's frame with the same number in that scene.
#include <cstddef>
#include <vector>

#include "app/show_table.h"
#include "frame_matching.h"

struct PacedSceneComparison {
  int scene;
  unsigned budgetMs;
  size_t liveFrames, captureFrames;
  double liveRate, captureRate;  // frames a second, first to last frame of the scene; 0 below two frames
  size_t alike;                  // live frames whose CRC is that of the capture's frame of the same
                                 // number in the scene, or of the one before or after it
};

// Every paced scene of the show's table that both logs ran, in scene order.
std::vector<PacedSceneComparison> ComparePacedScenes(const std::vector<LoggedFrame>& live,
                                                     const std::vector<LoggedFrame>& capture);

// The other scenes draw from the order and row alone (and from a shake that a frame more
// or less shifts): per scene, the live frames at an order, row and scene the capture
// also ran, and how many of them show one of the capture's pictures there.
struct PositionComparison {
  size_t frames[SceneCount + 1] = {};
  size_t alike[SceneCount + 1] = {};
};
PositionComparison CompareUnpacedScenesByPosition(const std::vector<LoggedFrame>& live,
                                                  const std::vector<LoggedFrame>& capture);

// What vesper-live-probe scenes prints.
void PrintSceneComparison(const std::vector<PacedSceneComparison>& paced, const PositionComparison& unpaced);
