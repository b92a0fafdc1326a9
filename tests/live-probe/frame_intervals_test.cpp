#include "frame_intervals.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Add(std::vector<LoggedFrame>* frames, int scene, double start, const std::vector<double>& intervals) {
  double at = start;
  frames->push_back(LoggedFrame{frames->size(), scene, true, 0, 0, 0, at, -1});
  for (const double interval : intervals) {
    at += interval;
    frames->push_back(LoggedFrame{frames->size(), scene, true, 0, 0, 0, at, -1});
  }
}

TEST(FrameIntervals, EachSceneAgainstItsBudgetOrTheRefresh) {
  std::vector<LoggedFrame> frames;
  // Scene 1 is not paced: at 60 Hz a frame is due every 16.7 ms, and one that missed a
  // refresh tick (over 33.3 ms) is late.
  Add(&frames, 1, 0, {16.7, 16.7, 33.4, 40});
  // Scene 7, the tunnel, is paced at 25 ms: within 2 ms counts as on time, past 27 ms late.
  Add(&frames, 7, 500, {25, 26, 28, 24});
  const std::vector<SceneIntervals> scenes = MeasureSceneIntervals(frames, 60);
  ASSERT_EQ(scenes.size(), 2u);  // the step from scene 1 to 7 counts for neither

  EXPECT_EQ(scenes[0].scene, 1);
  EXPECT_EQ(scenes[0].frames, 5u);
  EXPECT_EQ(scenes[0].budgetMs, 0u);
  EXPECT_NEAR(scenes[0].targetMs, 16.667, 0.001);
  EXPECT_DOUBLE_EQ(scenes[0].medianMs, 33.4);  // the upper of the two middle ones
  EXPECT_EQ(scenes[0].within, 2u);
  EXPECT_EQ(scenes[0].late, 2u);

  EXPECT_EQ(scenes[1].scene, 7);
  EXPECT_EQ(scenes[1].budgetMs, 25u);
  EXPECT_DOUBLE_EQ(scenes[1].targetMs, 25);
  EXPECT_DOUBLE_EQ(scenes[1].medianMs, 26);
  EXPECT_EQ(scenes[1].within, 3u);
  EXPECT_EQ(scenes[1].late, 1u);
  // Only the paced scenes' late frames are the show's lateness.
  EXPECT_EQ(LatePacedFrames(scenes), 1u);
}

}  // namespace
