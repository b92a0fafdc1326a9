#include "app/live_timing.h"

#include "app/program_handles.h"
#include "app/show_table.h"
#include "base/timing.h"
#include "display/display.h"
#include "music/music.h"

namespace {
constexpr int64_t NanosPerMs = 1000000;
// A frame started this soon after the last budget ended belongs to the same run of paced frames.
constexpr int64_t CarryBudgetWithinNanos = 10 * NanosPerMs;
// Two quick presents, not one, show a driver that does not wait: a single one may follow
// a present that was itself late.
constexpr int QuickPresentsToDecide = 2;
// A new scene starts from a 60 Hz frame read just before it was presented.
constexpr int64_t SixtyHertzFrameNanos = 16666667;
constexpr int64_t LongestLeadNanos = 80 * NanosPerMs;
// A paced scene that follows frames of a 60 Hz display begins 17 to 33 ms of music after its
// first order: its grid starts in the middle of that, so that the step its first frame ends
// on is the same whatever the phase of the refresh (live) or of the video frames (capture).
constexpr int64_t GridAfterSceneStartNanos = 25 * NanosPerMs;
// A paced frame that begins this many budgets or more after the last one's step starts afresh.
constexpr int64_t CatchUpBudgets = 4;

struct BudgetCarry {
  int64_t startNanos;      // the paced frame's start (or the budget end it carries on from)
  int64_t budgetEndNanos;  // where the last budget ended; 0: nothing to carry on
  int64_t musicStartNanos; // the music's clock as the frame started; -1: not playing
  int64_t gridNanos;       // where the music's grid of budgets starts
  int64_t lastStepNanos;   // the step of the grid the last paced frame ended on; -1: none
  PacedWaitCounts counts;
};

struct RefreshTicks {
  bool active;
  bool pacedByUs;
  int64_t refreshNanos;  // one refresh of the display mode
  int64_t lastPresent;   // when the previous present returned
  int64_t lastTick;      // the tick the previous frame was shown on
  int quickPresents;     // presents seen too soon after the one before
};

struct PictureLead {
  uint8_t lastScene;
  int64_t lastPresent;         // the previous frame's present
  int64_t lastFrameDone;       // when the previous frame was handed on: the next position is read then
  int64_t framesApartNanos;    // presents apart, smoothed
  int64_t readToPresentNanos;  // position read to present, smoothed
  int64_t budgetNanos;         // the scene's budget, which read to present holds
};

constexpr PictureLead FreshLead = {0, 0, 0, SixtyHertzFrameNanos, 0, 0};

// Nothing carried or counted, the grid from the music's start, no step taken yet.
constexpr BudgetCarry FreshCarry = {0, 0, -1, 0, -1, {}};

struct LiveTiming {
  LiveClock clock;
  int64_t (*musicNanos)();
  void (*holdMusicFrom)(int64_t nanos);  // null: nothing to hold
  BudgetCarry carry;
  RefreshTicks ticks;
  PictureLead lead;
};

int64_t ShowMusicNanos() { return MusicClockNanos(MainMusic); }
void HoldShowMusicFrom(int64_t nanos) { MusicHoldPositionFrom(MainMusic, nanos); }

LiveTiming Live = {{nullptr, nullptr}, ShowMusicNanos, HoldShowMusicFrom, FreshCarry, {}, FreshLead};

int64_t Now() { return Live.clock.now != nullptr ? Live.clock.now() : MonotonicNanos(); }

int64_t PresentFor(int64_t dueNanos) {
  if (Live.clock.now == nullptr) return PresentInTimeFor(dueNanos);
  return Live.clock.presentInTimeFor != nullptr ? Live.clock.presentInTimeFor(dueNanos) : dueNanos;
}

void SleepUntil(int64_t nanos) {
  if (Live.clock.now != nullptr) {
    Live.clock.sleepUntil(nanos);
  } else {
    SleepUntilNanos(nanos);
  }
}

// Smoothed over about eight frames, so that one slow frame does not shift the picture.
int64_t Smooth(int64_t average, int64_t sample) { return average + (sample - average) / 8; }

uint32_t LeadMs() {
  int64_t lead = Live.lead.readToPresentNanos + Live.lead.framesApartNanos / 2;
  if (lead < 0) lead = 0;
  if (lead > LongestLeadNanos) lead = LongestLeadNanos;
  return static_cast<uint32_t>(lead / NanosPerMs);
}

bool ReadsAPosition(uint8_t scene) { return scene >= 1 && scene <= SceneCount; }
}  // namespace

void SetLiveClock(LiveClock clock) { Live.clock = clock; }

void SetPacingMusicClock(int64_t (*musicNanos)(), void (*holdFrom)(int64_t nanos)) {
  Live.musicNanos = musicNanos != nullptr ? musicNanos : ShowMusicNanos;
  Live.holdMusicFrom = musicNanos != nullptr ? holdFrom : HoldShowMusicFrom;
}

void StartPacedFrame() {
  Live.carry.musicStartNanos = Live.musicNanos();
  if (!UsingSystemClock()) {
    StartStopwatch();
    return;
  }
  BudgetCarry& carry = Live.carry;
  const int64_t now = Now();
  const bool carried = carry.budgetEndNanos != 0 && now - carry.budgetEndNanos < CarryBudgetWithinNanos;
  carry.startNanos = carried ? carry.budgetEndNanos : now;
  carry.budgetEndNanos = 0;
}

namespace {
// The next frame reads the music at or after the step this one's wait ended on, as it does in
// virtual time: a lead a millisecond shorter by then would let it read just before the step,
// and a row that begins on the step would show its flash in this frame or the next by chance.
void HoldMusicFromStep(int64_t nanos) {
  if (Live.holdMusicFrom != nullptr) Live.holdMusicFrom(nanos);
}

// The paced frame ends on the music's own grid of budgets: the step after the one the frame
// before ended on, when the frame began within four budgets of that (a frame held up is
// followed by frames that end at once until they are back on their steps, so that no step
// is lost); otherwise (the first of a run, one after a pause) the step nearest to a budget
// after the frame's start. Frames then read the music at the same points of it live and in
// virtual time, whatever the phase of the display's refresh, a lead that grows between two
// frames, or a card's clock a little fast or slow.
void WaitOutBudgetOnMusic(int64_t budgetNanos, int64_t music) {
  BudgetCarry& carry = Live.carry;
  int64_t slot;
  const int64_t sinceStep = carry.musicStartNanos - carry.lastStepNanos;
  if (carry.lastStepNanos >= 0 && sinceStep >= -budgetNanos / 2 && sinceStep < CatchUpBudgets * budgetNanos) {
    slot = carry.lastStepNanos + budgetNanos;
  } else {
    // Floor division: a frame may start before the grid does.
    const int64_t fromGrid = carry.musicStartNanos + budgetNanos + budgetNanos / 2 - carry.gridNanos;
    const int64_t steps = fromGrid >= 0 ? fromGrid / budgetNanos : -((-fromGrid + budgetNanos - 1) / budgetNanos);
    slot = carry.gridNanos + steps * budgetNanos;
  }
  carry.lastStepNanos = slot;
  ++carry.counts.waits;
  if (music >= slot) {
    ++carry.counts.drawnPastBudget;
    HoldMusicFromStep(slot);
    return;
  }
  if (!UsingSystemClock()) {
    // Virtual (or a test's) milliseconds: the first millisecond step at or past the slot.
    for (int step = 0; step < 8 && music >= 0 && music < slot; ++step) {
      Delay(static_cast<int32_t>((slot - music + NanosPerMs - 1) / NanosPerMs));
      music = Live.musicNanos();
    }
    return;
  }
  // The music's clock runs at the system clock's rate, give or take the card's: a sleep or two
  // reaches the slot. One that stalls (a sound server going away) holds no frame past two budgets.
  const int64_t giveUp = Now() + 2 * budgetNanos;
  // The display may have the present come a little before the step (a page's paint due
  // right then); the frame after still reads the music from the step.
  const int64_t due = Now() + (slot - music);
  const int64_t aim = slot - (due - PresentFor(due));
  int64_t wake = 0;
  for (int step = 0; step < 4 && music >= 0 && music < aim; ++step) {
    wake = Now() + (aim - music);
    if (wake > giveUp) wake = giveUp;
    SleepUntil(wake);
    music = Live.musicNanos();
    if (Now() >= giveUp) break;
  }
  if (wake != 0 && Now() - wake > NanosPerMs) ++carry.counts.wokeLate;
  carry.budgetEndNanos = Now();
  if (music >= 0) HoldMusicFromStep(music >= aim ? slot : music);
}
}  // namespace

void StartPacedGrid(int64_t sceneStartNanos) {
  if (sceneStartNanos < 0) return;
  Live.carry.gridNanos = sceneStartNanos + GridAfterSceneStartNanos;
  Live.carry.lastStepNanos = -1;
}

void WaitOutBudget(uint32_t budgetMs) {
  const int64_t music = Live.carry.musicStartNanos >= 0 && budgetMs != 0 ? Live.musicNanos() : -1;
  if (music >= 0) {
    WaitOutBudgetOnMusic(static_cast<int64_t>(budgetMs) * NanosPerMs, music);
    return;
  }
  if (!UsingSystemClock()) {
    const uint32_t elapsed = LapStopwatch();
    Delay(static_cast<int32_t>(budgetMs) - static_cast<int32_t>(elapsed));
    return;
  }
  BudgetCarry& carry = Live.carry;
  const int64_t target = carry.startNanos + static_cast<int64_t>(budgetMs) * NanosPerMs;
  ++carry.counts.waits;
  if (Now() > target) {
    ++carry.counts.drawnPastBudget;
  } else {
    // An absolute deadline wakes within a fraction of a millisecond of its time, so nothing
    // is polled: a paced scene's frames would otherwise keep a core busy a millisecond each.
    SleepUntil(target);
    if (Now() - target > NanosPerMs) ++carry.counts.wokeLate;
  }
  // Also after a late wake or a drawing that overran: the next frame then catches up, and
  // one that comes too late to catch up starts the run again (StartPacedFrame).
  carry.budgetEndNanos = target;
}

PacedWaitCounts PacedWaitsSoFar() { return Live.carry.counts; }

void ResetBudgetCarry() { Live.carry = FreshCarry; }

void StartRefreshTicks(int refreshHz) {
  Live.ticks = RefreshTicks{};
  Live.ticks.active = true;
  Live.ticks.refreshNanos = 1000000000 / (refreshHz > 0 ? refreshHz : 60);
}

void StopRefreshTicks() { Live.ticks = RefreshTicks{}; }

bool RefreshPacedByUs() { return Live.ticks.pacedByUs; }

void PaceAfterPresent(int64_t presentedNanos) {
  RefreshTicks& ticks = Live.ticks;
  if (!ticks.active) return;
  if (!ticks.pacedByUs) {
    if (ticks.lastPresent != 0 && presentedNanos - ticks.lastPresent < ticks.refreshNanos / 2 &&
        ++ticks.quickPresents >= QuickPresentsToDecide) {
      ticks.pacedByUs = true;
      ticks.lastTick = presentedNanos;
    }
    ticks.lastPresent = presentedNanos;
    return;
  }
  const int64_t next = ticks.lastTick + ticks.refreshNanos;
  if (presentedNanos >= next) {
    ticks.lastTick = presentedNanos;
    return;
  }
  SleepUntil(next);
  ticks.lastTick = next;
}

uint32_t StartSceneLead(uint8_t scene, uint16_t budgetMs) {
  PictureLead& lead = Live.lead;
  lead.lastScene = scene;
  lead.lastPresent = 0;  // the first interval is the previous scene's last one: not this scene's
  lead.framesApartNanos = budgetMs != 0 ? static_cast<int64_t>(budgetMs) * NanosPerMs : SixtyHertzFrameNanos;
  // Past the budget, a frame waits for the display (its refresh, a page's paint), which
  // is the same in the next scene: that part stays, so that its first frames are not late.
  const int64_t budget = static_cast<int64_t>(budgetMs) * NanosPerMs;
  int64_t display = lead.readToPresentNanos - lead.budgetNanos;
  if (display < 0) display = 0;
  lead.readToPresentNanos = budget + display;
  lead.budgetNanos = budget;
  return LeadMs();
}

bool FollowPresentedFrame(uint8_t scene, int64_t presentedNanos, uint32_t* leadMs) {
  PictureLead& lead = Live.lead;
  const bool timeline = ReadsAPosition(scene);
  if (timeline && scene == lead.lastScene && lead.lastPresent != 0) {
    lead.framesApartNanos = Smooth(lead.framesApartNanos, presentedNanos - lead.lastPresent);
    lead.readToPresentNanos = Smooth(lead.readToPresentNanos, presentedNanos - lead.lastFrameDone);
  } else if (timeline && scene != lead.lastScene) {
    // A scene that did not say how it is paced starts from a 60 Hz frame.
    lead.framesApartNanos = SixtyHertzFrameNanos;
    lead.readToPresentNanos = 0;
    lead.budgetNanos = 0;
  }
  lead.lastScene = scene;
  lead.lastPresent = presentedNanos;
  if (timeline) *leadMs = LeadMs();
  lead.lastFrameDone = Now();
  return timeline;
}

uint32_t LeadToShowAt(int64_t shownNanos) {
  int64_t lead = shownNanos - Now() + Live.lead.framesApartNanos / 2;
  if (lead < 0) lead = 0;
  if (lead > LongestLeadNanos) lead = LongestLeadNanos;
  return static_cast<uint32_t>(lead / NanosPerMs);
}

void ResetPictureLead() { Live.lead = FreshLead; }

void ResetLiveTiming() {
  ResetBudgetCarry();
  StopRefreshTicks();
  ResetPictureLead();
}
