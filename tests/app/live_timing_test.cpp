// The live show's timing on a fake clock: the budget carried from frame to frame, the
// refresh ticks where the driver does not wait for the retrace, and the picture lead.
// Every expected figure is worked out by hand from the rules the unit keeps: a paced
// frame ends a budget after its start, and a start less than 10 ms after the last
// budget ended counts from that end; ticks a refresh apart once two presents came less
// than half a refresh after the one before; the lead is the time from reading the
// position to the present plus half the time between presents, each smoothed as
// average + (sample - average) / 8, at most 80 ms, a new scene starting from its budget
// (or from a 60 Hz frame of 16.67 ms).
#include "app/live_timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/timing.h"

namespace {
constexpr int64_t Ms = 1000000;
constexpr int64_t Origin = 1000 * Ms;  // where every case starts on the fake clock

int64_t FakeNow = 0;
int64_t Oversleep = 0;              // how late a sleep wakes
std::vector<int64_t> SleptUntil;    // each sleep's target, from Origin
int64_t FakeClockNow() { return FakeNow; }
void FakeSleepUntil(int64_t nanos) {
  SleptUntil.push_back(nanos - Origin);
  if (nanos > FakeNow) FakeNow = nanos + Oversleep;
}

class LiveTimingTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeNow = Origin;
    Oversleep = 0;
    SleptUntil.clear();
    SetLiveClock(LiveClock{FakeClockNow, FakeSleepUntil});
    ResetLiveTiming();
  }
  void TearDown() override {
    ResetLiveTiming();
    SetLiveClock(LiveClock{});
  }
};

// --- The budget carry ---

struct PacedFrame {
  int64_t startsAfterMs;  // after the previous frame's present returned (or the origin)
  int64_t drawingMs;
  int64_t presentMs;
  uint32_t budgetMs;
  int64_t leadGrowsMs = 0;  // with the music's clock: a picture lead grown before the frame starts
};

struct CarryCase {
  const char* name;
  std::vector<PacedFrame> frames;
  std::vector<int64_t> budgetEndsAtMs;  // when each WaitOutBudget returned, from the origin
  uint32_t drawnPastBudget;
  int64_t oversleepMs;
  uint32_t wokeLate;
};

// The music's clock for the cases that install it: the music started 7 ms before the
// origin and runs with the clock.
int64_t MusicStartedAt = Origin - 7 * Ms;
int64_t MusicLead = 0;  // a picture lead grown since the start moves the music's clock on
bool MusicStalls = false;
int64_t StalledMusic = 0;
int64_t FakeMusicNanos() {
  if (MusicStartedAt > FakeNow) return -1;
  return MusicStalls ? StalledMusic : FakeNow - MusicStartedAt + MusicLead;
}


// Each case from a fresh start: the frames one after the other, then when each budget
// ended and what was counted.
void RunPacedFrames(const CarryCase& c) {
  FakeNow = Origin;
  SleptUntil.clear();
  ResetLiveTiming();
  Oversleep = c.oversleepMs * Ms;
  MusicStartedAt = Origin - 7 * Ms;
  MusicLead = 0;
  std::vector<int64_t> ends;
  for (const PacedFrame& frame : c.frames) {
    MusicLead += frame.leadGrowsMs * Ms;
    FakeNow += frame.startsAfterMs * Ms;
    StartPacedFrame();
    FakeNow += frame.drawingMs * Ms;
    WaitOutBudget(frame.budgetMs);
    ends.push_back((FakeNow - Origin) / Ms);
    FakeNow += frame.presentMs * Ms;
  }
  EXPECT_EQ(ends, c.budgetEndsAtMs) << c.name;
  const PacedWaitCounts counts = PacedWaitsSoFar();
  EXPECT_EQ(counts.waits, c.frames.size()) << c.name;
  EXPECT_EQ(counts.drawnPastBudget, c.drawnPastBudget) << c.name;
  EXPECT_EQ(counts.wokeLate, c.wokeLate) << c.name;
}

TEST_F(LiveTimingTest, PacedFramesCarryTheBudgetAcrossThePresentAndStartAgainAfterAGap) {
  const CarryCase cases[] = {
      // 10 + 25 + 25: the 2 ms presents fall inside the budgets.
      {"a run of frames", {{0, 10, 2, 25}, {0, 10, 2, 25}, {0, 10, 2, 25}}, {25, 50, 75}, 0, 0, 0},
      // The first frame ends at 30 against 25; the second starts 7 ms after 25 and catches up.
      {"a frame that overruns", {{0, 30, 2, 25}, {0, 10, 2, 25}}, {30, 50}, 1, 0, 0},
      // 40 + 2 is 17 ms past the end at 25: the second counts from its own start at 42.
      {"a frame that overruns far", {{0, 40, 2, 25}, {0, 10, 2, 25}}, {40, 67}, 1, 0, 0},
      // A present held 8 ms still carries (33 - 25 < 10); one held 20 ms does not (45 + 25).
      {"a present held a little", {{0, 10, 8, 25}, {0, 10, 2, 25}}, {25, 50}, 0, 0, 0},
      {"a present held by the display", {{0, 10, 20, 25}, {0, 10, 2, 25}}, {25, 70}, 0, 0, 0},
      // The next scene's first frame, 2 ms after the last budget, carries on with its own budget.
      {"a scene change", {{0, 10, 2, 25}, {0, 10, 2, 33}}, {25, 58}, 0, 0, 0},
      // Half a second later: 27 + 500, then a whole budget of 25.
      {"a restart after a pause", {{0, 10, 2, 25}, {500, 10, 2, 25}}, {25, 552}, 0, 0, 0},
      // Every wake 3 ms late: 28, then the carried frame aims at 50 and wakes at 53.
      {"sleeps that wake late", {{0, 10, 2, 25}, {0, 10, 2, 25}}, {28, 53}, 0, 3, 2},
  };
  for (const CarryCase& c : cases) RunPacedFrames(c);
}

TEST_F(LiveTimingTest, ResettingTheCarryForgetsTheLastBudgetAndTheCounts) {
  StartPacedFrame();
  WaitOutBudget(25);
  ResetBudgetCarry();
  StartPacedFrame();  // at 25: nothing to carry on, so a whole budget from here
  WaitOutBudget(25);
  EXPECT_EQ(FakeNow - Origin, 50 * Ms);
  EXPECT_EQ(PacedWaitsSoFar().waits, 1u);
}

// Under virtual time (a millisecond clock installed) a paced frame waits out what its
// drawing left of the budget on that clock, and the live clock is never asked.
uint32_t FakeMs = 0;
uint32_t FakeMsRead() { return FakeMs; }
void FakeMsWait(uint32_t) { ++FakeMs; }

TEST_F(LiveTimingTest, UnderVirtualTimeAPacedFrameIsTheStopwatchs) {
  SetClockSource(ClockSource{FakeMsRead, FakeMsWait});
  struct Case {
    uint32_t drawingMs;
    uint32_t endsAt;
  } const cases[] = {{10, 25}, {0, 25}, {25, 25}, {40, 40}};
  for (const Case& c : cases) {
    FakeMs = 1000;
    StartPacedFrame();
    FakeMs += c.drawingMs;
    WaitOutBudget(25);
    EXPECT_EQ(FakeMs - 1000, c.endsAt) << c.drawingMs;
  }
  SetClockSource(ClockSource{});
  EXPECT_EQ(FakeNow, Origin);
  EXPECT_TRUE(SleptUntil.empty());
  EXPECT_EQ(PacedWaitsSoFar().waits, 0u);
}

// --- Paced frames on the music's grid ---
// With the music playing, a paced frame ends where the music's clock reaches a step of its
// grid of budgets (every budget of music time from its start): the step after the last
// frame's when it began within four budgets of that, else the step nearest a budget after
// it began.
TEST_F(LiveTimingTest, PacedFramesEndOnTheMusicsGridOfBudgets) {
  const CarryCase cases[] = {
      // Music 7: the step nearest 32 is 25 (origin + 18); then 27 + 25 = 52 -> 50, 52 + 25 -> 75.
      {"a run of frames", {{0, 10, 2, 25}, {0, 10, 2, 25}, {0, 10, 2, 25}}, {18, 43, 68}, 0, 0, 0},
      // Drawn to music 37, past 25: at once. The next starts at music 39, within a budget
      // of the step 25: it ends on the next, 50.
      {"a frame that overruns", {{0, 30, 2, 25}, {0, 10, 2, 25}}, {30, 43}, 1, 0, 0},
      // Drawn to music 77, past 25 and 50: at once. Each next frame begins within four budgets
      // of the last step, takes the step after it (50, 75, 100), passed already, and ends at
      // once, until the fifth, begun at music 107, waits for its step 125 (origin + 118).
      {"a frame that overruns far",
       {{0, 70, 2, 25}, {0, 10, 2, 25}, {0, 10, 2, 25}, {0, 2, 2, 25}, {0, 2, 2, 25}},
       {70, 82, 94, 98, 118},
       4,
       0,
       0},
      // A lead grown by 15 ms: the second frame starts at music 42, still within a budget
      // of 25, and ends on 50 (origin + 28) rather than on the 75 nearest 67.
      {"a frame that starts late in the music", {{0, 10, 2, 25}, {0, 2, 2, 25, 15}}, {18, 28}, 0, 0, 0},
      // Music 7 + 33 = 40, nearest 33 (origin + 26); then 28 + 33 = 61 -> 66; a scene of 25
      // that keeps the grid starts at music 68 and goes on from 66: 91.
      {"budgets of 33 ms, then a scene of 25",
       {{0, 10, 2, 33}, {0, 10, 2, 33}, {0, 10, 2, 25}},
       {26, 59, 84},
       0,
       0,
       0},
      // Half a second later at music 532: 557 is nearest 550.
      {"a restart after a pause", {{0, 10, 2, 25}, {505, 10, 2, 25}}, {18, 543}, 0, 0, 0},
      // Every wake 3 ms late: origin + 21 (music 28); the next starts at 30: 55 -> 50, wakes at 46.
      {"sleeps that wake late", {{0, 10, 2, 25}, {0, 10, 2, 25}}, {21, 46}, 0, 3, 2},
  };
  SetPacingMusicClock(FakeMusicNanos);
  for (const CarryCase& c : cases) RunPacedFrames(c);
  MusicLead = 0;
  SetPacingMusicClock(nullptr);
}

TEST_F(LiveTimingTest, WithoutMusicOrWithAStalledClockAPacedFrameKeepsToTheSystemClock) {
  SetPacingMusicClock(FakeMusicNanos);
  // Not started yet: the carry alone, a budget from the frame's start.
  MusicStalls = false;
  MusicStartedAt = Origin + 1000 * Ms;
  StartPacedFrame();
  FakeNow += 10 * Ms;
  WaitOutBudget(25);
  EXPECT_EQ(FakeNow - Origin, 25 * Ms);
  // A clock that stops short of the step (a sound server gone): no frame is held past
  // two budgets from the wait's start.
  SetUp();
  MusicStartedAt = Origin - 7 * Ms;
  MusicStalls = true;
  StalledMusic = 7 * Ms;
  StartPacedFrame();
  FakeNow += 10 * Ms;
  WaitOutBudget(25);
  EXPECT_EQ(FakeNow - Origin, 60 * Ms);
  MusicStalls = false;
  SetPacingMusicClock(nullptr);
}

// After each wait the next frame's read of the music is held from the step the wait ended
// on (a lead that shrank since must not let it read before the step), but never from past
// what the clock was read to: a stalled clock is not moved on by the frames.
std::vector<int64_t> HeldFromMs;
void RecordHold(int64_t nanos) { HeldFromMs.push_back(nanos / Ms); }

TEST_F(LiveTimingTest, APacedFrameHoldsTheMusicFromTheStepItsWaitEndedOn) {
  HeldFromMs.clear();
  SetPacingMusicClock(FakeMusicNanos, RecordHold);
  MusicStalls = false;
  MusicStartedAt = Origin - 7 * Ms;
  MusicLead = 0;
  // Begun at music 7: the step nearest 32 is 25; the next, drawn 30 ms from music 25, is past 50.
  StartPacedFrame();
  FakeNow += 10 * Ms;
  WaitOutBudget(25);
  StartPacedFrame();
  FakeNow += 30 * Ms;
  WaitOutBudget(25);
  // Stalled at music 7: the wait gives up short of its step.
  SetUp();
  MusicStalls = true;
  StalledMusic = 7 * Ms;
  StartPacedFrame();
  WaitOutBudget(25);
  EXPECT_EQ(HeldFromMs, (std::vector<int64_t>{25, 50, 7}));
  MusicStalls = false;
  SetPacingMusicClock(nullptr);
}

// A display that would rather have a present due 18 ms from the origin 3 ms sooner (a page's
// paint due at 19): the wait ends at 15, but the frame after still reads from the step, 25.
int64_t SoonerForAPaintAt19(int64_t dueNanos) { return dueNanos == Origin + 18 * Ms ? dueNanos - 3 * Ms : dueNanos; }

TEST_F(LiveTimingTest, APresentTheDisplayWantsSoonerEndsTheWaitSoonerButReadsFromTheStep) {
  SetLiveClock(LiveClock{FakeClockNow, FakeSleepUntil, SoonerForAPaintAt19});
  HeldFromMs.clear();
  SetPacingMusicClock(FakeMusicNanos, RecordHold);
  MusicStalls = false;
  MusicStartedAt = Origin - 7 * Ms;
  MusicLead = 0;
  std::vector<int64_t> endsMs;
  for (int frame = 0; frame < 2; ++frame) {
    StartPacedFrame();
    FakeNow += 10 * Ms;
    WaitOutBudget(25);
    endsMs.push_back((FakeNow - Origin) / Ms);
  }
  // The second begins at music 22 and ends on its own step, 50 (origin + 43).
  EXPECT_EQ(endsMs, (std::vector<int64_t>{15, 43}));
  EXPECT_EQ(HeldFromMs, (std::vector<int64_t>{25, 50}));
  SetPacingMusicClock(nullptr);
}

// In virtual time the music's clock moves with the millisecond clock: the frame ends at
// the first millisecond step at or past the grid's. The music is 7.4 ms in at 1000 ms.
int64_t MusicOfFakeMs() { return (int64_t{FakeMs} - 1000) * Ms + 7400000; }

TEST_F(LiveTimingTest, UnderVirtualTimeAPacedFrameEndsAtTheFirstMillisecondOnTheMusicsGrid) {
  SetClockSource(ClockSource{FakeMsRead, FakeMsWait});
  SetPacingMusicClock(MusicOfFakeMs);
  FakeMs = 1000;
  // Begun at music 7.4: the step nearest 32.4 is 25, reached at 1017.6, so 1018; the next
  // begins at music 25.4 and ends at 50 (1043); the third is drawn past 75, to 1073.
  struct Frame {
    uint32_t drawingMs;
    uint32_t endsAt;
  } const frames[] = {{10, 1018}, {0, 1043}, {30, 1073}};
  for (const Frame& frame : frames) {
    StartPacedFrame();
    FakeMs += frame.drawingMs;
    WaitOutBudget(25);
    EXPECT_EQ(FakeMs, frame.endsAt) << frame.drawingMs;
  }
  SetPacingMusicClock(nullptr);
  SetClockSource(ClockSource{});
}

// --- The refresh ticks ---

struct TicksCase {
  const char* name;
  int refreshHz;                    // -1: ticks stopped
  std::vector<int64_t> presentsAt;  // ms from the origin
  std::vector<int64_t> sleepsUntil; // ns from the origin
  bool pacedByUs;
};

TEST_F(LiveTimingTest, RefreshTicksPaceOnlyADriverThatDoesNotWait) {
  const TicksCase cases[] = {
      // 10 and 6 ms apart at 100 Hz: never less than half a refresh (5 ms).
      {"a driver that waits", 100, {0, 10, 20, 26, 36, 46}, {}, false},
      // One quick present may follow a late one; the second decides.
      {"one quick present", 100, {0, 1}, {}, false},
      {"two quick presents", 100, {0, 1, 2}, {}, true},
      // Decided at 0: a frame at 1 ms waits for the tick at 10 ms, the next at 11 for 20.
      {"fast frames", 100, {0, 0, 0, 1, 11}, {10 * Ms, 20 * Ms}, true},
      // A frame held past its tick (40 > 10) goes at once and the ticks count from it.
      {"a frame held by the display", 100, {0, 0, 0, 40, 41}, {50 * Ms}, true},
      {"a restart after a pause", 100, {0, 0, 0, 1000, 1003}, {1010 * Ms}, true},
      // No rate reported: 60 Hz, a refresh of 1e9 / 60 ns.
      {"a display without a rate", 0, {0, 0, 0, 1}, {16666666}, true},
      {"ticks stopped", -1, {0, 0, 0, 0, 1}, {}, false},
  };
  for (const TicksCase& c : cases) {
    SetUp();
    if (c.refreshHz >= 0) StartRefreshTicks(c.refreshHz);
    for (int64_t at : c.presentsAt) {
      if (Origin + at * Ms > FakeNow) FakeNow = Origin + at * Ms;
      PaceAfterPresent(Origin + at * Ms);
    }
    EXPECT_EQ(SleptUntil, c.sleepsUntil) << c.name;
    EXPECT_EQ(RefreshPacedByUs(), c.pacedByUs) << c.name;
  }
}

TEST_F(LiveTimingTest, StoppingTheTicksForgetsWhatTheDriverShowed) {
  StartRefreshTicks(100);
  for (int i = 0; i < 3; ++i) PaceAfterPresent(Origin);
  ASSERT_TRUE(RefreshPacedByUs());
  StopRefreshTicks();
  EXPECT_FALSE(RefreshPacedByUs());
  StartRefreshTicks(100);
  PaceAfterPresent(Origin + 1 * Ms);
  EXPECT_FALSE(RefreshPacedByUs());
  EXPECT_TRUE(SleptUntil.empty());
}

// --- The picture lead ---

struct LeadStep {
  uint8_t scene;
  int64_t afterMs;         // presented this long after the step before
  int startsSceneWith = -1;  // a budget: the timeline starts the scene (StartSceneLead) first
};

struct LeadCase {
  const char* name;
  uint8_t firstScene;
  uint16_t budgetMs;
  std::vector<LeadStep> frames;
  std::vector<int64_t> leadsMs;  // after the first scene's start, then after every frame (-1: not asked)
};

// Each frame is handed on the moment it is presented, so the position is read a whole
// frame before the next present: the two smoothed figures then take the same samples.
TEST_F(LiveTimingTest, PictureLeadFollowsTheFramesAsTheyArePresented) {
  const LeadCase cases[] = {
      // Budget 24: read to present 24, frames 24 apart: 24 + 12 = 36, steady.
      {"a paced scene on time", 3, 24, {{3, 0}, {3, 24}, {3, 24}}, {36, 36, 36, 36}},
      // An unpaced scene starts from a 60 Hz frame: 0 + 16.67 / 2 = 8.
      {"an unpaced scene starts", 2, 0, {{2, 0}}, {8, 8}},
      // Budget 33: 33 + 16.5 = 49.5, rounded down.
      {"a slower paced scene starts", 9, 33, {}, {49}},
      // A frame 32 ms after the one before: 24 + 8 / 8 = 25 each, 25 + 12.5 = 37.5; then
      // 24 again: 25 - 1 / 8 = 24.875, 24.875 * 1.5 = 37.3.
      {"a frame held by the display", 3, 24, {{3, 0}, {3, 32}, {3, 24}}, {36, 36, 37, 37}},
      // Budget 40, frames 120 apart: 40 + 80 / 8 = 50, lead 75; then 58.75: 88, kept at 80.
      {"frames far over their budget", 5, 40, {{5, 0}, {5, 120}, {5, 120}}, {60, 60, 75, 80}},
      // Half a second without a frame: 24 + 500 / 8 = 86.5 each, far past 80.
      {"a pause inside a scene", 3, 24, {{3, 0}, {3, 524}}, {36, 36, 80}},
      // The next scene (budget 33) starts at 49, and its first frame, 100 ms after the
      // scene before, takes nothing from it; its second, 33 later, keeps the 49.
      {"a scene change", 3, 24, {{3, 0}, {3, 24}, {4, 100, 33}, {4, 33}}, {36, 36, 36, 49, 49}},
      // Frames 120 apart at budget 40 leave read to present at 50: 10 past the budget is the
      // display's, and the next scenes keep it. Unpaced: 10 + 16.67 / 2 = 18.3; then budget
      // 33: 33 + 10 + 16.5 = 59.5. Their first frames take nothing from the scene before.
      {"the display's wait carried into the next scenes", 5, 40, {{5, 0}, {5, 120}, {6, 100, 0}, {7, 100, 33}},
       {60, 60, 75, 18, 59}},
      // A timeline scene that was not started (no budget said): from a 60 Hz frame, 8.
      {"a scene that did not say its pace", 3, 24, {{3, 0}, {6, 24}}, {36, 36, 8}},
      // The loading, intro and closing frames (0 and 20) read no position: not asked.
      {"frames without a position", 19, 24, {{19, 0}, {20, 24}, {0, 24}}, {36, 36, -1, -1}},
  };
  for (const LeadCase& c : cases) {
    SetUp();
    std::vector<int64_t> leads{StartSceneLead(c.firstScene, c.budgetMs)};
    for (const LeadStep& frame : c.frames) {
      if (frame.startsSceneWith >= 0) StartSceneLead(frame.scene, static_cast<uint16_t>(frame.startsSceneWith));
      FakeNow += frame.afterMs * Ms;
      uint32_t lead = 0;
      leads.push_back(FollowPresentedFrame(frame.scene, FakeNow, &lead) ? static_cast<int64_t>(lead) : -1);
    }
    EXPECT_EQ(leads, c.leadsMs) << c.name;
  }
}

// A scene's first frame that takes the place of the frame before on the screen asks for the
// position heard when that one was to show, half a frame early; the scene's lead stays.
TEST_F(LiveTimingTest, AFrameTakingThePlaceOfTheOneBeforeLeadsToWhenThatOneShows) {
  EXPECT_EQ(StartSceneLead(4, 0), 8u);  // an unpaced scene: 0 + 16.67 / 2
  uint32_t lead = 0;
  // To show 30 ms from now: 30 + 16.67 / 2 = 38.3.
  EXPECT_EQ(LeadToShowAt(FakeNow + 30 * Ms), 38u);
  // A moment past: only the half frame; far ahead: at most 80.
  EXPECT_EQ(LeadToShowAt(FakeNow - 20 * Ms), 0u);
  EXPECT_EQ(LeadToShowAt(FakeNow + 500 * Ms), 80u);
  // The frames after it keep the scene's own lead.
  FakeNow += 16 * Ms;
  ASSERT_TRUE(FollowPresentedFrame(4, FakeNow, &lead));
  EXPECT_EQ(lead, 8u);
}

TEST_F(LiveTimingTest, ResettingTheLeadStartsItAgainFromASixtyHertzFrame) {
  EXPECT_EQ(StartSceneLead(5, 40), 60u);
  uint32_t lead = 0;
  ASSERT_TRUE(FollowPresentedFrame(5, FakeNow, &lead));
  ResetPictureLead();
  // The same scene after the reset is a new one to the lead: 0 + 16.67 / 2.
  FakeNow += 500 * Ms;
  ASSERT_TRUE(FollowPresentedFrame(5, FakeNow, &lead));
  EXPECT_EQ(lead, 8u);
}

}  // namespace
