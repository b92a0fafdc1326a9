#include "scene_comparison.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "frame_log_reading.h"

namespace {

// Writes a frame log: the capture's seven columns, or the live show's nine.
struct Line {
  int scene;
  double ms;  // time_ms of the capture, presented_ms of the live show
  uint32_t crc;
};
void WriteLog(const std::string& path, const std::vector<Line>& lines, bool live) {
  std::ofstream out(path);
  out << "frame,time_ms,order,row,scene,crc32,random" << (live ? ",presented_ms,heard_ms" : "") << "\n";
  for (size_t k = 0; k < lines.size(); ++k) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", lines[k].crc);
    out << k << "," << (live ? 999999 : lines[k].ms) << ",10," << k % 64 << "," << lines[k].scene << "," << crc << ",";
    if (live) out << "," << lines[k].ms << ",1234";
    out << "\n";
  }
}

// Frames of scene, stamped step ms apart from start, with the CRCs given.
void Add(std::vector<Line>* lines, int scene, double start, double step, const std::vector<uint32_t>& crcs) {
  for (size_t i = 0; i < crcs.size(); ++i) lines->push_back(Line{scene, start + step * static_cast<double>(i), crcs[i]});
}

TEST(SceneComparison, PacedScenesLiveAgainstTheCaptureByFrameNumber) {
  std::vector<Line> capture, live;
  // Scene 3 (33 ms): the same five pictures at the same pace.
  Add(&capture, 3, 1000, 33, {1, 2, 3, 4, 5});
  Add(&live, 3, 5000, 33, {1, 2, 3, 4, 5});
  // Scene 4 is not paced: compared at the same order and row (both logs' lines 5 and 6),
  // where the first frame is the capture's picture and the second is not.
  Add(&capture, 4, 1200, 17, {6, 7});
  Add(&live, 4, 5200, 17, {6, 9});
  // Scene 7 (25 ms): live one frame ahead (allowed), then a picture of its own and one
  // two frames off (not allowed), and 20 ms frames live: 50 a second against 40.
  Add(&capture, 7, 2000, 25, {10, 11, 12, 13, 14, 15, 16});
  Add(&live, 7, 6000, 20, {11, 12, 13, 99, 16, 15, 16});
  WriteLog("capture.csv", capture, false);
  WriteLog("live.csv", live, true);

  std::vector<LoggedFrame> liveFrames, captureFrames;
  ASSERT_TRUE(ReadFrameLog("live.csv", &liveFrames));
  ASSERT_TRUE(ReadFrameLog("capture.csv", &captureFrames));
  ASSERT_EQ(liveFrames.size(), live.size());
  EXPECT_DOUBLE_EQ(liveFrames[2].presentedMs, 5066);  // presented_ms, not time_ms
  EXPECT_DOUBLE_EQ(liveFrames[2].heardMs, 1234);
  EXPECT_DOUBLE_EQ(captureFrames[2].presentedMs, 1066);
  EXPECT_LT(captureFrames[2].heardMs, 0);

  const std::vector<PacedSceneComparison> scenes = ComparePacedScenes(liveFrames, captureFrames);
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0].scene, 3);
  EXPECT_EQ(scenes[0].budgetMs, 33u);
  EXPECT_NEAR(scenes[0].liveRate, 1000.0 / 33, 1e-9);
  EXPECT_NEAR(scenes[0].captureRate, 1000.0 / 33, 1e-9);
  EXPECT_EQ(scenes[0].alike, 5u);
  EXPECT_EQ(scenes[1].scene, 7);
  EXPECT_EQ(scenes[1].liveFrames, 7u);
  EXPECT_EQ(scenes[1].captureFrames, 7u);
  EXPECT_NEAR(scenes[1].liveRate, 50, 1e-9);
  EXPECT_NEAR(scenes[1].captureRate, 40, 1e-9);
  // 11, 12, 13 (each the next frame's), 16 at frame 4 is two ahead, 15 and 16 on time.
  EXPECT_EQ(scenes[1].alike, 5u);

  const PositionComparison unpaced = CompareUnpacedScenesByPosition(liveFrames, captureFrames);
  for (int scene = 1; scene <= SceneCount; ++scene) {
    EXPECT_EQ(unpaced.frames[scene], scene == 4 ? 2u : 0u) << scene;
    EXPECT_EQ(unpaced.alike[scene], scene == 4 ? 1u : 0u) << scene;
  }
}

TEST(SceneComparison, AMissingLogIsNotRead) {
  std::vector<LoggedFrame> frames;
  EXPECT_FALSE(ReadFrameLog("no-such-log.csv", &frames));
}

}  // namespace
