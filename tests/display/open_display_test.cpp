// Opening the display and presenting frames through the faulty and headless
// backends: the mode negotiation, the 16-bit mask lines, and every failure's text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/end_guard.h"
#include "base/frame_buffer.h"
#include "display/display_support.h"
#include "support/user_texts.h"

namespace {
using namespace displaytest;

// One row of the failure table. The failing field is a set of FaultAt bits, so a row can make
// several steps fail at once. whilePresenting tells that the fault belongs to PresentFrame and
// must be held back until the display is open.
struct StepFailure {
  const char* name;
  uint32_t failing;
  bool whilePresenting;
  const char* text;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const StepFailure& failure, std::ostream* out) { *out << failure.name; }

class DisplayFailure : public testing::TestWithParam<StepFailure> {};

// The program must end with status 0 right after the message, without going on.
TEST_P(DisplayFailure, ShowsTheTextAndEndsWithStatusZero) {
  const StepFailure& failure = GetParam();
  const std::string expected = usertext::OnlyErrorLine(failure.text);
  // Everything happens in a child process. A presenting fault is first set as 0, so that
  // OpenDisplay succeeds, and is switched on just before PresentFrame. An opening fault is active
  // from the start and must end the child inside OpenDisplay. Getting past both calls prints an
  // extra line and exits with 1, which contradicts the expected status.
  EXPECT_EXIT(
      {
        UseBackend(DisplayBackend::Faulty);
        DisplayFaults faults;
        faults.failing = failure.whilePresenting ? 0 : failure.failing;
        SetDisplayFaults(faults);
        WindowHandle window = nullptr;
        OpenDisplay(320, 200, &window);
        faults.failing = failure.failing;
        SetDisplayFaults(faults);
        PresentFrame(FrameBuffer, window);
        std::fprintf(stderr, "went on\n");
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), expected);
}

// Refusing one depth is no failure, because the negotiation goes on to the next one. The program
// gives up only when the 32, 24 and 16-bit surfaces are all refused, so this row needs all three
// bits.
constexpr uint32_t AllDepths =
    FaultAt(DisplayStep::MakeSurface32) | FaultAt(DisplayStep::MakeSurface24) | FaultAt(DisplayStep::MakeSurface16);

// The lambda turns each row's name into the test's name, so names must be unique and hold only
// letters, digits or underscores. LockSurface, UnlockSurface and ShowSurface are the rows whose
// fault waits for PresentFrame.
INSTANTIATE_TEST_SUITE_P(
    Steps, DisplayFailure,
    testing::Values(StepFailure{"CreateWindow", FaultAt(DisplayStep::CreateWindow), false, usertext::WindowFailed},
                    StepFailure{"OpenRenderer", FaultAt(DisplayStep::OpenRenderer), false, usertext::RendererFailed},
                    StepFailure{"CheckRenderer", FaultAt(DisplayStep::CheckRenderer), false,
                                usertext::RendererUnanswered},
                    StepFailure{"GoFullScreen", FaultAt(DisplayStep::GoFullScreen), false, usertext::FullScreenFailed},
                    StepFailure{"MakeSurface", AllDepths, false, usertext::NoDepthGranted},
                    StepFailure{"ShowBlack", FaultAt(DisplayStep::ShowBlack), false, usertext::FirstPictureFailed},
                    StepFailure{"CheckSurface", FaultAt(DisplayStep::CheckSurface), false, usertext::NoSurface},
                    StepFailure{"LockSurface", FaultAt(DisplayStep::LockSurface), true, usertext::LockFailed},
                    StepFailure{"UnlockSurface", FaultAt(DisplayStep::UnlockSurface), true, usertext::UnlockFailed},
                    StepFailure{"ShowSurface", FaultAt(DisplayStep::ShowSurface), true, usertext::ShowFailed}),
    [](const testing::TestParamInfo<StepFailure>& info) { return std::string(info.param.name); });

// The 32 and 24-bit surfaces are refused to force a 16-bit grant. Its masks give each colour four
// bits, which matches neither 5-6-5 (0xF800, 0x07E0, 0x001F) nor 5-5-5 (0x7C00, 0x03E0, 0x001F),
// so the grant itself succeeds and the layout check must end the program.
TEST(DisplayFailure, AnUnknownSixteenBitLayoutEndsTheProgram) {
  EXPECT_EXIT(
      {
        UseBackend(DisplayBackend::Faulty);
        DisplayFaults faults;
        faults.failing = FaultAt(DisplayStep::MakeSurface32) | FaultAt(DisplayStep::MakeSurface24);
        faults.redMask = 0x0F00;
        faults.greenMask = 0x00F0;
        faults.blueMask = 0x000F;
        SetDisplayFaults(faults);
        WindowHandle window = nullptr;
        OpenDisplay(320, 200, &window);
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), usertext::OnlyErrorLine(usertext::UnknownPixelFormat));
}

// This case stays in the test's own process, because the log has to be read after the program's
// end was asked for. The layout is again unknown, with six bits of red and five each of green and
// blue: 0xFC00 is 64512, 0x03E0 is 992 and 0x001F is 31, the numbers expected in the log.
TEST(DisplayFailure, TheProgramEndsOnlyAfterTheMaskLines) {
  UseBackend(DisplayBackend::Faulty);
  DisplayFaults faults;
  faults.failing = FaultAt(DisplayStep::MakeSurface32) | FaultAt(DisplayStep::MakeSurface24);
  faults.redMask = 0xFC00;
  faults.greenMask = 0x03E0;
  faults.blueMask = 0x001F;
  SetDisplayFaults(faults);
  // The hook throws instead of ending the process, so control leaves OpenDisplay at the very point
  // where the program would stop. Without it the test run itself would end here.
  SetProgramEndHook(ThrowProgramEnded);
  WindowHandle window = nullptr;
  testing::internal::CaptureStderr();
  try {
    OpenDisplay(320, 200, &window);
    ADD_FAILURE() << "OpenDisplay returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), usertext::ErrorLine(usertext::UnknownPixelFormat));
  EXPECT_EQ(DebugLogText(), "red mask 64512\r\ngreen mask 992\r\nblue mask 31\r\n");
  testsupport::InstallEndGuard();
}

// One row of the negotiation table: which depths are refused, and which depth and log text must
// come out. A 16-bit surface can report a depth of 15, since the depth here names the layout and
// not the storage size.
struct Negotiation {
  const char* name;
  uint32_t failing;
  uint8_t grantedSixteen;  // the layout of a 16-bit grant: 16 or 15
  uint8_t depth;
  const char* log;
};

void PrintTo(const Negotiation& negotiation, std::ostream* out) { *out << negotiation.name; }

class DisplayNegotiation : public testing::TestWithParam<Negotiation> {};

TEST_P(DisplayNegotiation, TakesTheFirstGrantedDepthAndLogsOnlySixteenBits) {
  const Negotiation& c = GetParam();
  // The layout is passed in every row but matters only once both deeper surfaces are refused; the
  // ThirtyTwo and TwentyFour rows carry 16 without any effect on their result.
  UseBackend(DisplayBackend::Faulty, c.grantedSixteen);
  DisplayFaults faults;
  faults.failing = c.failing;
  SetDisplayFaults(faults);
  WindowHandle window = nullptr;
  OpenDisplay(320, 200, &window);
  EXPECT_NE(window, nullptr);
  EXPECT_EQ(DisplayDepth, c.depth);
  EXPECT_EQ(DebugLogText(), c.log);
  // Where no log text is expected, the file must not exist at all; an empty debug.txt would fail.
  // For rows with text the left side is false, so this line checks nothing more.
  EXPECT_FALSE(c.log[0] == '\0' && testsupport::FileExists("debug.txt"));
}

constexpr uint32_t No32 = FaultAt(DisplayStep::MakeSurface32);
constexpr uint32_t No24 = FaultAt(DisplayStep::MakeSurface24);

// The refusals grow from row to row: none gives 32, No32 gives 24, and both together give the
// 16-bit grant in one of its two layouts. The masks tell these apart: 63488 and 2016 for 5-6-5,
// 31744 and 992 for 5-5-5.
INSTANTIATE_TEST_SUITE_P(
    Depths, DisplayNegotiation,
    testing::Values(Negotiation{"ThirtyTwo", 0, 16, 32, ""}, Negotiation{"TwentyFour", No32, 16, 24, ""},
                    Negotiation{"FiveSixFive", No32 | No24, 16, 16, "red mask 63488\r\ngreen mask 2016\r\nblue mask 31\r\n"},
                    Negotiation{"FiveFiveFive", No32 | No24, 15, 15, "red mask 31744\r\ngreen mask 992\r\nblue mask 31\r\n"}),
    [](const testing::TestParamInfo<Negotiation>& info) { return std::string(info.param.name); });

// The headless surface as presented: the frame in the granted format, rows at the pitch.
class HeadlessPresent : public testing::TestWithParam<uint8_t> {};

// Three frames are presented: a pattern, black, and the pattern again. The black one in between
// wipes the surface, so a match at the end proves that the third present really wrote its pixels.
TEST_P(HeadlessPresent, KeepsTheLastFrameInTheGrantedFormat) {
  const uint8_t depth = GetParam();
  constexpr int32_t Pitch = 1300 * 1;  // wider than every row, 1280 bytes at 32 bits included
  UseBackend(DisplayBackend::Headless, depth, Pitch);
  WindowHandle window = nullptr;
  OpenDisplay(320, 200, &window);
  ASSERT_EQ(DisplayDepth, depth);
  // The multiplier is odd, so its products modulo 2 to the 32nd differ for every pixel index. A
  // shifted or swapped row or column therefore cannot pass unnoticed at 32 bits.
  for (int i = 0; i < FramePixels; ++i) FrameBuffer[i] = static_cast<uint32_t>(i) * 2654435761u;
  PresentFrame(FrameBuffer, window);
  FillFrame(0);
  PresentFrame(FrameBuffer, window);
  for (int i = 0; i < FramePixels; ++i) FrameBuffer[i] = static_cast<uint32_t>(i) * 2654435761u;
  PresentFrame(FrameBuffer, window);
  const PresentedFrame shown = LastPresentedFrame();
  ASSERT_NE(shown.pixels, nullptr);
  EXPECT_EQ(shown.count, 3u);
  // Every present is timed, for the live show's report of the display holding frames up.
  EXPECT_EQ(PresentDurationsSoFar().presents, 3u);
  EXPECT_GT(PresentDurationsSoFar().longestNanos, 0);
  EXPECT_EQ(shown.depth, depth);
  EXPECT_EQ(shown.pitch, Pitch);
  ASSERT_EQ(shown.width, 320u);
  ASSERT_EQ(shown.height, 200u);
  static uint8_t expected[Pitch * 200];
  std::memset(expected, 0, sizeof expected);
  // The expected surface comes from ConvertFrame, so this checks that presenting agrees with the
  // converter, not the converter itself. The comparison covers all 1300 bytes of each row, so the
  // padding must have stayed zero: 20 bytes at 32 bits, 340 at 24.
  ConvertFrame(FrameBuffer, expected, Pitch, 320, 200, depth);
  EXPECT_EQ(0, std::memcmp(shown.pixels, expected, sizeof expected));
}

INSTANTIATE_TEST_SUITE_P(AllDepths, HeadlessPresent, testing::Values(32, 24, 16, 15));

}  // namespace

namespace {
using namespace displaytest;

// A surface larger than the frame buffer is filled only as far as the frame reaches:
// nothing is read past the frame buffer's end.
TEST(HeadlessPresent, ASurfaceLargerThanTheFrameReadsNothingBeyondIt) {
  UseBackend(DisplayBackend::Headless, 32, 4 * 400);
  WindowHandle window = nullptr;
  OpenDisplay(400, 256, &window);
  FillFrame(0x7F);
  PresentFrame(FrameBuffer, window);
  const PresentedFrame shown = LastPresentedFrame();
  ASSERT_EQ(shown.width, 400u);
  ASSERT_EQ(shown.height, 256u);
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 400; ++x) {
      // Inside the 320 x 200 frame the first byte of each pixel holds the fill value, and outside
      // it zero. The pixel at (320, 0), byte 1280, and the one at (0, 200), byte 320000, are the
      // first beyond the right and the lower edge.
      const uint8_t want = x < 320 && y < 200 ? 0x7F : 0;
      ASSERT_EQ(shown.pixels[y * 1600 + x * 4], want) << x << ", " << y;
    }
  }
}

}  // namespace

namespace {
using namespace displaytest;

// Flips queued as a retrace-bound screen shows them: the surface read back is the
// frame flipped last, never one drawn after it nor one shown before, over a run of
// frames that each differ in every pixel, and the pitch's padding stays zero.
TEST(HeadlessPresent, QueuedFlipsShowEachFrameInTurn) {
  constexpr int32_t Pitch = 1300;
  UseBackend(DisplayBackend::Headless, 32, Pitch);
  WindowHandle window = nullptr;
  OpenDisplay(320, 200, &window);
  QueueHeadlessFlips(true);
  // Consecutive frames differ by 0x01010101 in every pixel, so one pixel left over from another
  // frame is enough to give it away. Using i + 1 keeps the first pixel of frame 0 from being zero
  // like an untouched surface.
  auto frameValue = [](int frame, int i) { return static_cast<uint32_t>(i + 1) * 2654435761u + static_cast<uint32_t>(frame) * 0x01010101u; };
  auto shows = [&](int frame) {
    const PresentedFrame shown = LastPresentedFrame();
    if (shown.pixels == nullptr) return false;
    for (int y = 0; y < 200; ++y) {
      const uint8_t* row = shown.pixels + static_cast<size_t>(y) * Pitch;
      for (int x = 0; x < 320; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        if (pixel != frameValue(frame, y * 320 + x)) return false;
      }
      // Bytes 1280 to 1299 of each row lie behind the 320 pixels and belong to no frame.
      for (int b = 1280; b < Pitch; ++b) {
        if (row[b] != 0) return false;
      }
    }
    return true;
  };
  // Odd frames wait for the next present's lock to flip them, even ones for the retrace.
  for (int frame = 0; frame < 6; ++frame) {
    for (int i = 0; i < FramePixels; ++i) FrameBuffer[i] = frameValue(frame, i);
    PresentFrame(FrameBuffer, window);
    if (frame > 0) {
      EXPECT_TRUE(shows(frame - 1)) << frame;  // this frame's flip waits
    }
    // Frame 0 is shown by the retrace here. Frame 1 is left waiting, so the screen keeps frame 0
    // until presenting frame 2 flips frame 1 first and then queues its own.
    if (frame % 2 == 0) {
      ShowQueuedFlip();
      EXPECT_TRUE(shows(frame)) << frame;
    }
  }
  // Frame 5 is odd and still waits, so only frames 0 to 4 count as shown; one more retrace brings
  // it up.
  EXPECT_EQ(LastPresentedFrame().count, 5u);
  ShowQueuedFlip();
  EXPECT_TRUE(shows(5));
  QueueHeadlessFlips(false);
}

}  // namespace
