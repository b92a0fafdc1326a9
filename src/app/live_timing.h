#pragma once
// The live show's timing, one job in three parts with their state in one record:
// - the budget carry: a paced scene's frames keep their budget's rate, the present
//   between two frames falling inside the budget;
// - the refresh ticks: where the driver does not wait for the vertical retrace (a
//   virtual display, some compositors), each present is followed by a sleep to the
//   next refresh tick, so an unpaced scene presents at the refresh rate;
// - the picture lead: a frame drawn from the music's position shows some time after
//   the position was read (the drawing, a scene's wait for its budget, the present),
//   so the music is asked for the position that will be heard when the frame shows,
//   half a frame early, and a flash lands within half a frame of its accent.
// Each part has its reset; nothing else resets them. The clock is handed in: the
// system's monotonic clock in the show, a fake one in tests.
#include <cstdint>

struct LiveClock {
  int64_t (*now)();                   // monotonic nanoseconds
  void (*sleepUntil)(int64_t nanos);  // returns once now() reads nanos or later
  // When a present due at dueNanos had best come (the display's PresentInTimeFor with the
  // system's clock; null: when it is due).
  int64_t (*presentInTimeFor)(int64_t dueNanos) = nullptr;
};
// Installs the clock; a clock with a null now restores the system's.
void SetLiveClock(LiveClock clock);
// The music's clock the paced frames keep step with (MusicClockNanos of the show's music
// until set; null restores it): nanoseconds into the music, -1 while none plays. After each
// wait on it, holdFrom (the show's MusicHoldPositionFrom with it; null: nothing) is told the
// point of that clock the next frame reads the music from: the step, or the clock's last
// reading where the wait gave up short of it.
void SetPacingMusicClock(int64_t (*musicNanos)(), void (*holdFrom)(int64_t nanos) = nullptr);

// --- The budget carry. ---
// While the music plays, a paced frame ends on the music's grid of budgets (every budgetMs
// of the music's time from its start): at the step after the last frame's when it began
// within four budgets of that (frames held up catch up, no step lost), else at the step
// nearest a budget after it began; at once when that has passed; a little before the step
// where the display would rather have the present then (PresentInTimeFor). Live and in
// virtual time, frames then read the music at the same points of it. Without music, the
// carry below on the clock alone:
// Around the drawing of a paced frame: StartPacedFrame before it, WaitOutBudget after
// it waits until the frame has had budgetMs (at once when it already has). A frame
// started soon after the last budget ended counts from that end rather than from its own
// start, so the present between two frames falls inside the budget; a later one (after a
// scene's loading, a slow present, a pause) starts the run again. Only on the system
// millisecond clock: under virtual time (and a test's millisecond clock) a paced frame
// is the stopwatch's, waiting Delay(budgetMs - LapStopwatch()).
void StartPacedFrame();
void WaitOutBudget(uint32_t budgetMs);
// A paced scene's grid starts 25 ms after sceneStartNanos (the music's time its first
// order began; ignored when negative) rather than at the music's start, and its first frame
// does not follow on from an earlier one. Kept until the next call, so a paced scene that
// follows one of the same budget may keep its grid.
void StartPacedGrid(int64_t sceneStartNanos);
// The carried frames so far: how many waited out a budget, how many of those had drawn
// past it already, and how many woke more than a millisecond late.
struct PacedWaitCounts {
  uint32_t waits;
  uint32_t drawnPastBudget;
  uint32_t wokeLate;
};
PacedWaitCounts PacedWaitsSoFar();
// Nothing carried, nothing counted, the grid from the music's start.
void ResetBudgetCarry();

// --- The refresh ticks. ---
// Ticks at refreshHz (0: the display reports no rate, 60 Hz), trusting the driver until
// two presents come sooner after the one before than half a refresh: then it does not wait.
void StartRefreshTicks(int refreshHz);
// No ticks, and nothing seen of the driver (the state before the first start).
void StopRefreshTicks();
// Called right after every present with the clock when it returned: notes the present
// and, once the driver was seen not to wait, sleeps until the next tick. A present later
// than its tick starts the ticks again from itself: no catching up.
void PaceAfterPresent(int64_t presentedNanos);
// True once the driver was seen not to wait for the retrace.
bool RefreshPacedByUs();

// --- The picture lead. ---
// Each returns the lead, in milliseconds, to ask the music for (up to 80 ms).
// As a scene starts, before its first frame reads the position: a paced scene's frames
// show about a budget after the read and a budget apart, the others (budget 0) a
// 60 Hz frame apart; the frames that follow refine it.
uint32_t StartSceneLead(uint8_t scene, uint16_t budgetMs);
// After every presented frame, with its scene and when it was presented. Only the
// timeline's scenes read a position: for them it returns true and the lead to ask for;
// the loading, intro and closing frames leave the lead as it is (false).
bool FollowPresentedFrame(uint8_t scene, int64_t presentedNanos, uint32_t* leadMs);
// For a frame that is to show at shownNanos rather than where the scene's frames show (a
// scene's first frame taking the place of the frame that ended the scene before): the lead
// from now to then, half a frame early as every frame's. The scene's own lead is kept for
// the frames after it.
uint32_t LeadToShowAt(int64_t shownNanos);
// Forgets the frames followed so far; the lead to ask for is then 0 (the caller asks).
void ResetPictureLead();

// All three resets (the clock stays as installed).
void ResetLiveTiming();
