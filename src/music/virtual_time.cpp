#include "music/virtual_time.h"

#include <cstring>

#include "base/timing.h"
#include "music/module_renderer.h"
#include "music/sound_library.h"

namespace {
constexpr uint32_t StepFrames = 1024;
VirtualTimeSettings Settings;
uint64_t Now = 0;
int16_t Block[StepFrames * 2];

uint64_t VideoFrameStart(uint64_t videoFrame) {
  return videoFrame * OutputRate / Settings.videoFramesPerSecond;
}
}  // namespace

void StartVirtualTime(const VirtualTimeSettings& settings) {
  Settings = settings;
  if (Settings.videoFramesPerSecond == 0) Settings.videoFramesPerSecond = 60;
  Now = 0;
  SoundSettings sound;
  sound.output = SoundOutputKind::Stepped;
  sound.steppedLatency = 0;
  SetSoundSettings(sound);
  SetClockSource(ClockSource{ReadVirtualMilliseconds, WaitVirtualMilliseconds});
}

void StopVirtualTime() {
  SetClockSource(ClockSource{nullptr, nullptr});
  SetSoundSettings(SoundSettings{});
}

uint64_t VirtualTimeNow() { return Now; }

uint32_t ReadVirtualMilliseconds() { return static_cast<uint32_t>(Now * 1000 / OutputRate); }

void WaitVirtualMilliseconds(uint32_t ms) {
  const uint64_t target = static_cast<uint64_t>(ReadVirtualMilliseconds()) + ms;
  AdvanceVirtualTimeTo((target * OutputRate + 999) / 1000);
}

void AdvanceVirtualTime(uint64_t frames) { AdvanceVirtualTimeTo(Now + frames); }

void AdvanceVirtualTimeTo(uint64_t frame) {
  while (Now < frame) {
    const uint32_t step = frame - Now < StepFrames ? static_cast<uint32_t>(frame - Now) : StepFrames;
    if (!StepSoundOutput(Block, step)) std::memset(Block, 0, step * 2 * sizeof(int16_t));
    Now += step;
    if (Settings.audio != nullptr) Settings.audio(Block, step, Settings.user);
  }
}

void AdvanceVirtualTimeToNextVideoFrame() {
  uint64_t next = Now * Settings.videoFramesPerSecond / OutputRate + 1;
  while (VideoFrameStart(next) <= Now) ++next;
  AdvanceVirtualTimeTo(VideoFrameStart(next));
}
