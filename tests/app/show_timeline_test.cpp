// The whole show on a small datafile of its own, run in virtual time: loading behind
// the progress line, the intro, the nineteen scenes at their orders and the end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "base/frame_buffer.h"
#include "formats/tga_reader.h"
#include "fx/blits.h"
#include "display/display_settings.h"
#include "display/window_messages.h"
#include "show_expectations.h"
#include "show_fixture.h"
#include "support/scratch_dir.h"

namespace {
using showtest::LoggedFrame;
using showtest::ShowRun;

// One run of the whole show serves every check that only reads its frames.
const ShowRun& WholeShow() {
  static const ShowRun run = [] {
    showtest::WriteShowDatafile();
    return showtest::RunWholeShow();
  }();
  return run;
}

std::vector<const LoggedFrame*> FramesOf(const ShowRun& run, uint8_t scene) {
  std::vector<const LoggedFrame*> frames;
  for (const LoggedFrame& frame : run.frames) {
    if (frame.scene == scene) frames.push_back(&frame);
  }
  return frames;
}

TEST(WholeShow, EndsNormallyWithNoTemporaryFileLeft) {
  const ShowRun& run = WholeShow();
  EXPECT_EQ(run.status, 0) << run.standardError;
  for (const char* name : {"temp.dat", "temp.xm", "temp.3ds", "temp.tga"}) {
    EXPECT_FALSE(testsupport::FileExists(name)) << name;
  }
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(run.frames.back().scene, 20);
  EXPECT_EQ(run.frames.back().crc, showtest::FrameCrc(std::vector<uint32_t>(FramePixels, 0).data()));
}

TEST(WholeShow, LoadingGrowsTheLineToRow198ThenShowsBlack) {
  const ShowRun& run = WholeShow();
  // DrawProgress 10, 25, 35, 40, 45, 55, 60, 70, 71 ... 80, 99, then the black frame.
  const std::vector<uint32_t> percents = {10, 25, 35, 40, 45, 55, 60, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 99};
  ASSERT_GT(run.frames.size(), percents.size() + 1);
  for (size_t i = 0; i < percents.size(); ++i) {
    EXPECT_EQ(run.frames[i].scene, 0);
    EXPECT_EQ(run.frames[i].stage, ShowStage::Loading);
    EXPECT_EQ(run.frames[i].whiteInColumn160, 2 * percents[i] + 1) << "loading frame " << i;
  }
  const LoggedFrame& black = run.frames[percents.size()];
  EXPECT_EQ(black.stage, ShowStage::Loading);
  EXPECT_EQ(black.crc, showtest::FrameCrc(std::vector<uint32_t>(FramePixels, 0).data()));
}

// The intro frame by frame: the warning at each step's brightness, each frame
// presented when the wait after the one before is over, the music after the last.
TEST(WholeShow, TheIntroShowsEachStepForItsTime) {
  const ShowRun& run = WholeShow();
  std::vector<const LoggedFrame*> intro;
  for (const LoggedFrame& frame : run.frames) {
    if (frame.stage == ShowStage::Intro) intro.push_back(&frame);
  }
  ASSERT_EQ(intro.size(), static_cast<size_t>(showtest::IntroFrames));
  EXPECT_EQ(intro.front(), &run.frames[20]) << "the intro follows the 20 frames of loading";
  Picture warning = LoadTga("content/gfx/warning.tga");
  std::map<uint16_t, uint32_t> crcAt;
  for (int i = 0; i < showtest::IntroFrames; ++i) {
    const uint16_t brightness = showtest::IntroBrightness(i);
    if (crcAt.count(brightness) == 0) {
      FillFrame(0);
      BlitScaled(warning, 0, 0, brightness);
      crcAt[brightness] = showtest::FrameCrc(FrameBuffer);
    }
    EXPECT_EQ(intro[i]->crc, crcAt[brightness]) << "intro frame " << i << " at brightness " << brightness;
    EXPECT_EQ(intro[i]->timeMs - intro[i]->startMs, i == 0 ? 0u : showtest::IntroWaitAfterMs(i - 1))
        << "intro frame " << i;
  }
  FreePicture(&warning);
  // The waits come to 128 x 3 + 51 x 100 + 128 x 3 + 1000 ms before the music starts
  // (each presentation adds the rest of its video frame).
  uint32_t waits = 0;
  for (const LoggedFrame* frame : intro) waits += frame->timeMs - frame->startMs;
  EXPECT_EQ(waits, 6868u);
}

// Every frame of every scene in virtual time: drawing takes no time there, so an
// unpaced frame does not wait, and a paced frame ends on the music's grid of budgets
// (within the millisecond step of the clock after it), which starts 25 ms after the
// first order of a run of scenes of one budget (scenes 3 and 7): the first frame of a
// scene at the grid step nearest a budget after it began, every later one a whole budget
// after the one before, in one wait. The plane waits before its flashes: on a flash row
// the frame is not yet white then.
TEST(WholeShow, EveryScenesFramesTakeItsBudget) {
  const ShowRun& run = WholeShow();
  int planeFlashes = 0;
  uint8_t sceneBefore = 0;
  for (const LoggedFrame& frame : run.frames) {
    if (frame.stage != ShowStage::Scenes) continue;
    const uint32_t budget = showtest::BudgetsMs[frame.scene - 1];
    const bool firstOfScene = frame.scene != sceneBefore;
    sceneBefore = frame.scene;
    const std::string where = "scene " + std::to_string(frame.scene) + " order " + std::to_string(frame.order) +
                              " row " + std::to_string(frame.row);
    if (budget == 0) {
      EXPECT_EQ(frame.timeMs - frame.startMs, 0u) << where;
      EXPECT_TRUE(frame.waits.empty()) << where;
      continue;
    }
    const int64_t budgetNanos = int64_t{budget} * 1000000;
    const uint16_t gridOrder = budget == 33 ? showtest::EndOrders[1] : showtest::EndOrders[5];
    ASSERT_GE(frame.musicNanos, 0) << where;
    ASSERT_LT(gridOrder, run.orderStartNanos.size());
    const int64_t gridStart = run.orderStartNanos[gridOrder] + 25000000;
    EXPECT_LT((frame.musicNanos - gridStart) % budgetNanos, 1000000) << where << ": off the music's grid";
    const uint32_t took = frame.timeMs - frame.startMs;
    if (firstOfScene) {
      EXPECT_GE(took, budget / 2) << where;
      EXPECT_LE(took, budget + budget / 2 + 1) << where;
      continue;
    }
    EXPECT_EQ(took, budget) << where;
    ASSERT_EQ(frame.waits.size(), 1u) << where;
    EXPECT_EQ(frame.waits[0].ms, budget) << where;
    const bool flashRow = showtest::Flashes(frame.scene, frame.order, frame.row);
    if (frame.scene == showtest::PlaneScene && flashRow) {
      ++planeFlashes;
      EXPECT_FALSE(frame.waits[0].frameWhite) << where << ": the wait came after the flash";
    }
  }
  EXPECT_GT(planeFlashes, 0) << "no flash of the plane was seen";
}

// Presenting queues a flip for the next 60 Hz video frame start and returns; only the
// next present waits for it. A paced frame, presented a whole budget (over 16.7 ms) after
// the one before, never waits: its scene runs one frame a budget, 40 a second at 25 ms and
// 30.3 at 33 ms. An unpaced frame waits for the flip before it: one a video frame (16 or
// 17 ms on the millisecond clock), from the third frame of a scene on (the first is drawn
// as the last present of the scene before returns, the second when that one's flip is done).
TEST(WholeShow, PacedScenesPresentOneFrameABudgetAndTheOthersOneAVideoFrame) {
  const ShowRun& run = WholeShow();
  for (int scene = 1; scene <= 19; ++scene) {
    const std::vector<const LoggedFrame*> frames = FramesOf(run, static_cast<uint8_t>(scene));
    const uint32_t budget = showtest::BudgetsMs[scene - 1];
    ASSERT_GE(frames.size(), 4u) << "scene " << scene;
    for (size_t i = budget != 0 ? 1 : 2; i < frames.size(); ++i) {
      const uint32_t interval = frames[i]->timeMs - frames[i - 1]->timeMs;
      if (budget != 0) {
        EXPECT_EQ(interval, budget) << "scene " << scene << " frame " << i;
      } else {
        EXPECT_TRUE(interval == 16 || interval == 17) << "scene " << scene << " frame " << i << ": " << interval;
      }
    }
  }
}

TEST(WholeShow, EachSceneRunsFromItsFirstOrderToItsEndOrder) {
  const ShowRun& run = WholeShow();
  uint16_t firstOrder = 0;
  for (int scene = 1; scene <= 19; ++scene) {
    const std::vector<const LoggedFrame*> frames = FramesOf(run, static_cast<uint8_t>(scene));
    const uint16_t endOrder = showtest::EndOrders[scene - 1];
    ASSERT_FALSE(frames.empty()) << "scene " << scene;
    // Only the last frame reached the end order, and it was still this scene's.
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
      EXPECT_GE(frames[i]->order, firstOrder) << "scene " << scene;
      EXPECT_LT(frames[i]->order, endOrder) << "scene " << scene;
    }
    EXPECT_EQ(frames.back()->order, endOrder) << "scene " << scene;
    firstOrder = endOrder;
  }
  // Scenes follow one another without a frame of anything else between them.
  uint8_t scene = 0;
  for (const LoggedFrame& frame : run.frames) {
    EXPECT_TRUE(frame.scene == scene || frame.scene == scene + 1) << "frame " << frame.number;
    scene = frame.scene;
  }
}

TEST(WholeShow, TheFlyThroughSeesEveryQuarterRowAndTheSwitchOffWholeRowsAgain) {
  const ShowRun& run = WholeShow();
  std::set<uint16_t> flight, closing;
  for (const LoggedFrame* frame : FramesOf(run, 18)) {
    if (frame->order < 43) flight.insert(frame->row);
  }
  for (const LoggedFrame* frame : FramesOf(run, 19)) {
    if (frame->order == 43) closing.insert(frame->row);
  }
  ASSERT_EQ(flight.size(), 256u);
  EXPECT_EQ(*flight.rbegin(), 255u);
  ASSERT_EQ(closing.size(), 64u);
  EXPECT_EQ(*closing.rbegin(), 63u);
}

// What the switch-off shows at each row: white bands closing on row 100, a line
// shrinking to the centre, then a dot dimming from 112 to 2.
std::vector<uint32_t> SwitchOffFrame(uint16_t row) {
  std::vector<uint32_t> frame(FramePixels, 0);
  if (row < 4) {
    for (int y = 24 * row; y <= 200 - 24 * row && y < 200; ++y) std::fill_n(&frame[y * 320], 320, 0xFFFFFFFFu);
  } else if (row < 8) {
    const int from = 40 * (row - 4);
    std::fill(&frame[100 * 320 + from], &frame[100 * 320 + 320 - from], 0xFFFFFFFFu);
  } else {
    frame[100 * 320 + 160] = static_cast<uint32_t>(2 * (64 - row)) * 0x01010101u;
  }
  return frame;
}

TEST(WholeShow, SwitchOffFramesAreExact) {
  const ShowRun& run = WholeShow();
  int checked = 0;
  for (const LoggedFrame* frame : FramesOf(run, 19)) {
    if (frame->order != 43) continue;
    EXPECT_EQ(frame->crc, showtest::FrameCrc(SwitchOffFrame(frame->row).data())) << "row " << frame->row;
    ++checked;
  }
  EXPECT_GE(checked, 64);
}

TEST(WholeShow, ShakingDrawsYThenXFromTheFixedSequence) {
  const ShowRun& run = WholeShow();
  // Scene 1 draws two values a frame, scene 6 two or four, scene 14 two or four.
  std::map<int, std::set<size_t>> counts;
  for (const LoggedFrame& frame : run.frames) counts[frame.scene].insert(frame.randoms.size());
  EXPECT_EQ(counts[1], (std::set<size_t>{0, 2}));  // none on the frame at order 4
  EXPECT_EQ(counts[6], (std::set<size_t>{2, 4}));
  EXPECT_EQ(counts[14], (std::set<size_t>{0, 2, 4}));
  for (const LoggedFrame& frame : run.frames) {
    for (uint32_t value : frame.randoms) EXPECT_LT(value, frame.scene == 6 ? 5u : 4u);
  }
}

// A missing picture is named before the reader's own failure ends the program,
// through the program's one end, with the I/O error's status.
TEST(ShowLoading, NamesAnEntryThatIsNotInTheDatafile) {
  showtest::WriteShowDatafile("content", "gfx/texts/echo.tga");
  const ShowRun run = showtest::RunWholeShow();
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.standardError,
              testing::ContainsRegex("vesper: \"gfx/texts/echo.tga\" is not in the datafile\n.*\"temp.tga\""));
}

// A picture the show draws at a fixed size that has another is named once while
// loading and left out (the scene draws without it); the show plays to its end.
TEST(ShowLoading, NamesPicturesOfTheWrongSizeAndPlaysOn) {
  showtest::WriteShowDatafile("content", "",
                              {{"gfx/2d_tex/tunnel.tga", 512, 128},
                               {"gfx/texts/2the.tga", 320, 199},
                               {"3d/cemetery/stone2.tga", 128, 128},
                               {"gfx/texts/echo.tga", 100, 60}});
  const ShowRun run = showtest::RunWholeShow();
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.standardError,
            "vesper: \"gfx/2d_tex/tunnel.tga\" is 512 x 128, not the 256 x 256 the show draws it at; it is left out\n"
            "vesper: \"gfx/texts/2the.tga\" is 320 x 199, not the 320 x 200 the show draws it at; it is left out\n"
            "vesper: \"3d/cemetery/stone2.tga\" is 128 x 128, not the 256 x 256 the show draws it at; it is left "
            "out\n");
  // The tunnel draws nothing without its texture.
  for (const LoggedFrame* frame : FramesOf(run, 7)) {
    ASSERT_EQ(frame->crc, showtest::FrameCrc(std::vector<uint32_t>(FramePixels, 0).data())) << frame->number;
  }
}

// The show's options: --window asks the display for a window; --help prints the
// manual and ends before anything is opened; --log without a file name is refused
// before anything is opened; other arguments change nothing.
TEST(ShowOptions, WindowHelpAndOthers) {
  showtest::WriteShowDatafile();
  auto escapeAtFirstIntroFrame = [](const ShowFrame& frame) {
    if (frame.number == 20) InjectKeyPress(KeyEscape);
  };
  ShowRun run = showtest::RunWholeShow(escapeAtFirstIntroFrame, true, "--window");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(CurrentDisplaySettings().windowed);
  run = showtest::RunWholeShow(escapeAtFirstIntroFrame, true, "--fullscreen-please");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.frames.size(), 21u);
  testing::internal::CaptureStdout();
  run = showtest::RunWholeShow({}, true, "--help");
  const std::string manual = testing::internal::GetCapturedStdout();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.frames.empty());
  EXPECT_NE(manual.find("usage: vesper [--window] [--from ORDER] [--datafile FILE] [--log FILE.csv] [--help]"),
            std::string::npos)
      << manual;
  // --from without an order: a usage error before anything is shown.
  run = showtest::RunWholeShow({}, true, "--from");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.frames.empty());
  EXPECT_NE(run.standardError.find("--from takes a pattern order from 0 to 43, not \"\""), std::string::npos)
      << run.standardError;
  run = showtest::RunWholeShow({}, true, "--log");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.frames.empty());
  EXPECT_NE(run.standardError.find("vesper: --log needs the name of the file to write"), std::string::npos)
      << run.standardError;
}

// Escape as a real key press, at a frame of the intro, of a paced scene (the tunnel)
// and of an unpaced one (the particles): the program ends with status 0 before
// another frame is presented, or, in the intro, at the next frame's message pump.
struct EscapeCase {
  uint8_t scene;
  size_t framesIntoScene;
};

class EscapeDuringTheShow : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeDuringTheShow, EndsWithStatusZeroWithinOneFrame) {
  const EscapeCase escape = GetParam();
  showtest::WriteShowDatafile();
  size_t seen = 0;
  uint64_t pressedAt = 0;
  const ShowRun run = showtest::RunWholeShow([&](const ShowFrame& frame) {
    if (frame.scene != escape.scene || pressedAt != 0) return;
    // The intro's frames come after the 20 of loading.
    if (escape.scene == 0 && frame.number < 40) return;
    if (++seen < escape.framesIntoScene) return;
    ASSERT_TRUE(InjectKeyPress(KeyEscape));
    pressedAt = frame.number;
  });
  EXPECT_EQ(run.status, 0) << run.standardError;
  ASSERT_NE(pressedAt, 0u);
  EXPECT_EQ(run.frames.back().number, pressedAt) << "frames went on after Escape";
}

INSTANTIATE_TEST_SUITE_P(Scenes, EscapeDuringTheShow,
                         testing::Values(EscapeCase{0, 1}, EscapeCase{7, 3}, EscapeCase{14, 3}));

}  // namespace
