#include "app/picture_lead.h"

#include "base/timing.h"
#include "display/display.h"
#include "music/music.h"

namespace {
// A new scene starts from a 60 Hz frame read just before it was presented.
constexpr int64_t FirstIntervalNanos = 16666667;
constexpr int64_t LongestLeadNanos = 80000000;

uint8_t LastScene = 0;
int64_t LastPresent = 0;        // the previous frame's present
int64_t LastFrameDone = 0;      // when the previous frame was handed on: the next position is read then
int64_t IntervalNanos = FirstIntervalNanos;  // presents apart, smoothed
int64_t ReadToPresentNanos = 0;               // position read to present, smoothed

// Smoothed over about eight frames, so that one slow frame does not shift the picture.
int64_t Smooth(int64_t average, int64_t sample) { return average + (sample - average) / 8; }

void AskForLead() {
  int64_t lead = ReadToPresentNanos + IntervalNanos / 2;
  if (lead < 0) lead = 0;
  if (lead > LongestLeadNanos) lead = LongestLeadNanos;
  MusicSetPositionLead(static_cast<uint32_t>(lead / 1000000));
}
}  // namespace

void StartSceneLead(uint8_t scene, uint16_t budgetMs) {
  LastScene = scene;
  LastPresent = 0;  // the first interval is the previous scene's last one: not this scene's
  IntervalNanos = budgetMs != 0 ? static_cast<int64_t>(budgetMs) * 1000000 : FirstIntervalNanos;
  ReadToPresentNanos = static_cast<int64_t>(budgetMs) * 1000000;
  AskForLead();
}

void FollowPresentedFrame(uint8_t scene) {
  const int64_t present = LastPresentNanos();
  const bool scripted = scene >= 1 && scene <= 19;
  if (scripted && scene == LastScene && LastPresent != 0) {
    IntervalNanos = Smooth(IntervalNanos, present - LastPresent);
    ReadToPresentNanos = Smooth(ReadToPresentNanos, present - LastFrameDone);
  } else if (scripted && scene != LastScene) {
    // A scene that did not say how it is paced starts from a 60 Hz frame.
    IntervalNanos = FirstIntervalNanos;
    ReadToPresentNanos = 0;
  }
  LastScene = scene;
  LastPresent = present;
  if (scripted) AskForLead();
  LastFrameDone = MonotonicNanos();
}

void ResetPictureLead() {
  LastScene = 0;
  LastPresent = 0;
  LastFrameDone = 0;
  IntervalNanos = FirstIntervalNanos;
  ReadToPresentNanos = 0;
  MusicSetPositionLead(0);
}
