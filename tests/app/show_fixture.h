#pragma once
// A small datafile holding every entry the show loads (plain pictures of the sizes
// the effects need, one-square scenes with the cameras the scripts use) and a test
// module whose 45 orders pass quickly, and a way to run the whole show on it in
// virtual time on the headless display, recording every presented frame.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/show_frames.h"

namespace showtest {

// A picture written at another size than the show draws it at.
struct ResizedEntry {
  std::string entry;
  uint16_t width, height;
};

// Writes every entry into folder (music included) and packs it into "Vesper.dat"
// in the working folder with vesper-pack; an entry named by leaveOut is not written.
void WriteShowDatafile(const std::string& folder = "content", const std::string& leaveOut = "",
                       const std::vector<ResizedEntry>& resized = {});

// A wait of Delay while a frame was being made.
struct LoggedWait {
  uint32_t ms;
  bool frameWhite;  // the frame buffer was all white when the wait began
};

struct LoggedFrame {
  uint64_t number;
  uint32_t timeMs;
  uint32_t startMs;  // the clock when the frame was begun: just after the previous frame was presented
  uint8_t scene;
  bool hasPosition;
  uint16_t order, row;
  uint32_t crc;
  uint32_t whiteInColumn160;  // white pixels from row 0 down column 160 without a gap
  std::vector<uint32_t> randoms;
  ShowStage stage;
  std::vector<LoggedWait> waits;  // the waits between the previous frame's presentation and this one's
  int64_t musicNanos;             // the music's clock as the frame was presented; -1 while none plays
};

struct ShowRun {
  int status = -1;  // the status the program ended with
  std::vector<LoggedFrame> frames;
  std::string standardError;
  std::vector<int64_t> orderStartNanos;  // by order: when the music entered it (-1: not seen)
};

// Runs the show in the working folder; onFrame (may be empty) sees each frame as it
// is presented and may inject key presses.
// With keepStandardError false the show's lines go straight to standard error (death tests).
// option, when given, is passed to the show as its one argument.
ShowRun RunWholeShow(const std::function<void(const ShowFrame&)>& onFrame = {}, bool keepStandardError = true,
                     const char* option = nullptr);

// CRC-32 of the 256000 bytes of a frame.
uint32_t FrameCrc(const uint32_t* frame);

// For tests that draw scenes one frame at a time: the show's datafile written, the
// headless display opened and the datafile loaded as the show loads it, once per suite;
// the random generator starts again before every case.
class LoadedShowTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
};

}  // namespace showtest
