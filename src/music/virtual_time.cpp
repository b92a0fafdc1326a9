/*
 * Keeps a clock counted in audio frames that moves only when a caller advances it. Waits, flips
 * and plain advances all go through AdvanceVirtualTimeTo, which pulls the audio for the span in
 * blocks, hands it on and fires a queued flip at its frame.
 */
#include "music/virtual_time.h"

#include <cstring>

#include "base/timing.h"
#include "music/module_renderer.h"
#include "music/music.h"
#include "music/music_settings.h"

namespace {
constexpr uint32_t StepFrames = 1024;
VirtualTimeSettings Settings;
uint64_t Now = 0;
uint64_t FlipAt = 0;  // 0: no flip queued (none can be queued for time 0: it lies after a present)
int16_t Block[StepFrames * 2];

uint64_t VideoFrameStart(uint64_t videoFrame) {
  return videoFrame * OutputRate / Settings.videoFramesPerSecond;
}
}  // namespace

void StartVirtualTime(const VirtualTimeSettings& settings) {
  Settings = settings;
  // VideoFrameStart divides by this rate, so 0 falls back to 60.
  if (Settings.videoFramesPerSecond == 0) Settings.videoFramesPerSecond = 60;
  Now = 0;
  FlipAt = 0;
  MusicSettings music;
  music.output = MusicOutputChoice::Stepped;
  music.steppedLatency = 0;
  SetMusicSettings(music);
  SetClockSource(ClockSource{ReadVirtualMilliseconds, WaitVirtualMilliseconds});
}

void StopVirtualTime() {
  FlipAt = 0;
  SetClockSource(ClockSource{nullptr, nullptr});
  SetMusicSettings(MusicSettings{});
}

uint64_t VirtualTimeNow() { return Now; }

uint32_t ReadVirtualMilliseconds() { return static_cast<uint32_t>(Now * 1000 / OutputRate); }

void WaitVirtualMilliseconds(uint32_t ms) {
  const uint64_t target = static_cast<uint64_t>(ReadVirtualMilliseconds()) + ms;
  // Rounded up, or the reading would fall short: 1 ms is 44.1 frames, and frame 44 still reads 0
  // while frame 45 reads 1.
  AdvanceVirtualTimeTo((target * OutputRate + 999) / 1000);
}

void AdvanceVirtualTime(uint64_t frames) { AdvanceVirtualTimeTo(Now + frames); }

void AdvanceVirtualTimeTo(uint64_t frame) {
  while (Now < frame) {
    // A step ends at a queued flip, so that the audio before it and after it reach the
    // caller on either side of the flip.
    const uint64_t until = FlipAt > Now && FlipAt < frame ? FlipAt : frame;
    const uint32_t step = until - Now < StepFrames ? static_cast<uint32_t>(until - Now) : StepFrames;
    if (!StepSoundOutput(Block, step)) std::memset(Block, 0, step * 2 * sizeof(int16_t));
    Now += step;
    if (Settings.audio != nullptr) Settings.audio(Block, step, Settings.user);
    if (FlipAt != 0 && Now >= FlipAt) {
      // Cleared before the callback runs, so a flip queued from inside it is kept.
      FlipAt = 0;
      if (Settings.flipped != nullptr) Settings.flipped();
    }
  }
}

void WaitForVirtualFlip() {
  if (FlipAt != 0) AdvanceVirtualTimeTo(FlipAt);
}

void QueueVirtualFlip() {
  WaitForVirtualFlip();
  // Starts are rounded down, so this guess can land on now itself: at 24 a second and frame 1837
  // it gives 1, which starts at 1837, and the loop moves on to 2, at 3675.
  uint64_t next = Now * Settings.videoFramesPerSecond / OutputRate + 1;
  while (VideoFrameStart(next) <= Now) ++next;
  FlipAt = VideoFrameStart(next);
}

uint64_t QueuedVirtualFlipAt() { return FlipAt; }
