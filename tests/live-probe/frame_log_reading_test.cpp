// A frame log read back as the show and the capture write it, column by column by name.
#include "frame_log_reading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/frame_log.h"
#include "app/frame_log_columns.h"

namespace {

ShowFrame Frame(uint64_t number, uint32_t timeMs, uint8_t scene, bool hasPosition, uint16_t order, uint16_t row) {
  static const uint32_t pixels[320 * 200] = {};
  static const FrameRandoms randoms{2, {7, 3}};
  return ShowFrame{number, timeMs, scene, hasPosition, order, row, pixels, &randoms,
                   hasPosition ? ShowStage::Scenes : ShowStage::Intro};
}

TEST(FrameLogReading, ReadsBackWhatTheShowAndTheCaptureWrite) {
  std::string error;
  for (const bool live : {false, true}) {
    const std::string path = live ? "live.csv" : "capture.csv";
    ASSERT_TRUE(OpenFrameLog(path, live, &error)) << error;
    const LiveFrameTiming beforeMusic{887, -1}, playing{24850, 12578};
    ASSERT_TRUE(LogFrame(Frame(0, 0, 0, false, 0, 0), 0x8DC0BF9Fu, live ? &beforeMusic : nullptr, &error)) << error;
    ASSERT_TRUE(LogFrame(Frame(1082, 600004, 18, true, 41, 127), 0xE851C139u, live ? &playing : nullptr, &error)) << error;
    ASSERT_TRUE(CloseFrameLog(&error)) << error;

    std::vector<LoggedFrame> frames;
    ASSERT_TRUE(ReadFrameLog(path, &frames)) << path;
    ASSERT_EQ(frames.size(), 2u) << path;
    EXPECT_EQ(frames[0].number, 0u);
    EXPECT_FALSE(frames[0].hasPosition);
    EXPECT_EQ(frames[0].crc, 0x8DC0BF9Fu);
    EXPECT_LT(frames[0].heardMs, 0) << path;
    EXPECT_EQ(frames[1].number, 1082u);
    EXPECT_TRUE(frames[1].hasPosition);
    EXPECT_EQ(frames[1].order, 41u);
    EXPECT_EQ(frames[1].row, 127u);
    EXPECT_EQ(frames[1].scene, 18);
    EXPECT_EQ(frames[1].crc, 0xE851C139u);
    // The live log's stamp is presented_ms, the capture's its virtual time.
    EXPECT_DOUBLE_EQ(frames[0].presentedMs, live ? 887 : 0) << path;
    EXPECT_DOUBLE_EQ(frames[1].presentedMs, live ? 24850 : 600004) << path;
    EXPECT_DOUBLE_EQ(frames[1].heardMs, live ? 12578 : -1) << path;
  }
}

TEST(FrameLogReading, ColumnsAreFoundByTheirNames) {
  // Columns in another order, one the reader does not know, Windows line ends.
  std::ofstream("shuffled.csv") << "scene,extra,crc32,frame,row,order,random,heard_ms,time_ms,presented_ms\r\n"
                                   "7,x,0000abcd,12,3,10,,250,999,4000\r\n";
  std::vector<LoggedFrame> frames;
  ASSERT_TRUE(ReadFrameLog("shuffled.csv", &frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].scene, 7);
  EXPECT_EQ(frames[0].crc, 0xABCDu);
  EXPECT_EQ(frames[0].number, 12u);
  EXPECT_EQ(frames[0].order, 10u);
  EXPECT_EQ(frames[0].row, 3u);
  EXPECT_DOUBLE_EQ(frames[0].presentedMs, 4000);
  EXPECT_DOUBLE_EQ(frames[0].heardMs, 250);

  // A log without a CRC column cannot be matched to pictures: refused, as is a missing file.
  std::ofstream("no-crc.csv") << "frame,time_ms,order,row,scene,random\n0,0,1,2,3,\n";
  EXPECT_FALSE(ReadFrameLog("no-crc.csv", &frames));
  EXPECT_FALSE(ReadFrameLog("no-such-log.csv", &frames));
  EXPECT_FALSE(ReadFrameLogText("", &frames));
}

TEST(FrameLogReading, TheShowsNoteOfItsClockIsReadBack) {
  // 12183796.52 ms on the monotonic clock, as the show's message at its end says it.
  const std::string note = FrameLogClockNote(12183796520000);
  EXPECT_EQ(note, "presented_ms 0 is monotonic clock 12183796.520 ms");
  const std::string messages =
      "vesper: something else first\n"
      "vesper: frame log /tmp/x/live.csv written (" + note + "); the sound device ran dry 0 times\n"
      "vesper: 0 paced frames\n";
  double startMs = 0;
  ASSERT_TRUE(FindFrameLogClockNote(messages, &startMs));
  EXPECT_DOUBLE_EQ(startMs, 12183796.52);
  // The last note counts (a player that passes lines on may repeat one corrected).
  ASSERT_TRUE(FindFrameLogClockNote(messages + "(presented_ms 0 is monotonic clock 5.250 ms)\n", &startMs));
  EXPECT_DOUBLE_EQ(startMs, 5.25);
  for (const char* without : {"", "vesper: the show ended\n", "presented_ms 0 is monotonic clock ms\n",
                              "presented_ms 0 is monotonic clock 12.5 s\n"}) {
    EXPECT_FALSE(FindFrameLogClockNote(without, &startMs)) << without;
  }
}

}  // namespace
