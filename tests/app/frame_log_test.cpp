// The frame log's lines: the capture's seven columns, and the live show's two more.
#include "app/frame_log.h"

#include <gtest/gtest.h>

#include <string>

#include "base/frame_buffer.h"
#include "support/scratch_dir.h"

namespace {

// Returns the whole file as one string, so the comparisons below also cover the header and the
// final newline.
std::string ReadText(const char* path) {
  const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The pixels are static because the returned frame refers to them after this function ends. The
// stage follows from the scene number: 0 is the intro, 20 the closing, anything else a timeline
// scene.
ShowFrame Frame(uint64_t number, uint32_t timeMs, uint8_t scene, bool hasPosition, uint16_t order, uint16_t row,
                const FrameRandoms* randoms) {
  static uint32_t pixels[FrameWidth * FrameHeight] = {};
  const ShowStage stage = scene == 0 ? ShowStage::Intro : scene == 20 ? ShowStage::Closing : ShowStage::Scenes;
  return ShowFrame{number, timeMs, scene, hasPosition, order, row, pixels, randoms, stage};
}

TEST(FrameLog, TheCaptureLogKeepsItsSevenColumns) {
  std::string error;
  ASSERT_TRUE(OpenFrameLog("capture.csv", false, &error)) << error;
  const FrameRandoms randoms{2, {7, 3}};
  // The checksum is supplied here, not computed from the pixels, and is expected as lower-case hex
  // without a prefix. The two randoms share one column, separated by a space.
  ASSERT_TRUE(LogFrame(Frame(4, 120, 1, true, 2, 17, &randoms), 0xABCDEF01u, nullptr, &error)) << error;
  ASSERT_TRUE(CloseFrameLog(&error)) << error;
  EXPECT_EQ(ReadText("capture.csv"),
            "frame,time_ms,order,row,scene,crc32,random\n"
            "4,120,2,17,1,abcdef01,7 3\n");
}

TEST(FrameLog, TheLiveLogAddsWhenPresentedAndWhatWasHeard) {
  std::string error;
  ASSERT_TRUE(OpenFrameLog("live.csv", true, &error)) << error;
  // A count of zero leaves the random column empty, seen as two commas in a row.
  const FrameRandoms none{0, {}};
  // Before the music is heard the last column stays empty; a loading frame has no position.
  const LiveFrameTiming loading{887, -1};
  const LiveFrameTiming playing{24850, 12578};
  // Order and row are passed as 0 but must come out empty, because hasPosition is false.
  ASSERT_TRUE(LogFrame(Frame(0, 0, 0, false, 0, 0, &none), 0x8DC0BF9Fu, &loading, &error)) << error;
  ASSERT_TRUE(LogFrame(Frame(1082, 600004, 1, true, 2, 18, &none), 0xE851C139u, &playing, &error)) << error;
  ASSERT_TRUE(CloseFrameLog(&error)) << error;
  EXPECT_EQ(ReadText("live.csv"),
            "frame,time_ms,order,row,scene,crc32,random,presented_ms,heard_ms\n"
            "0,0,,,0,8dc0bf9f,,887,\n"
            "1082,600004,2,18,1,e851c139,,24850,12578\n");
}

TEST(FrameLog, ALogThatCannotBeMadeNamesItsFile) {
  std::string error;
  // The open fails because the folder does not exist. Searching within the message leaves room for
  // further text, such as a reason, around the quoted path.
  EXPECT_FALSE(OpenFrameLog("no-such-folder/live.csv", true, &error));
  EXPECT_NE(error.find("cannot create \"no-such-folder/live.csv\""), std::string::npos) << error;
}

}  // namespace
