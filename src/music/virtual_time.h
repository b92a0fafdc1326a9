#pragma once
// Virtual time: nothing waits on the wall clock. The caller moves time on; the
// music renders exactly the audio that time needs and reports the position heard
// at that time. Delay moves the clock by its wait; the show's virtual run
// (app/virtual_show) has each presented frame move it to the start of the next
// video frame. The capture of the show, vesper-play-module and the tests run on it.
#include <cstdint>

struct VirtualTimeSettings {
  uint32_t videoFramesPerSecond = 60;
  // Receives every frame of audio in order from time 0 (stereo 16-bit, 44100 Hz):
  // the music where it plays, silence elsewhere. May be null.
  void (*audio)(const int16_t* samples, uint32_t frames, void* user) = nullptr;
  void* user = nullptr;
};

// Time 0 starts now. Installs the virtual clock, and
// makes the default sound output the stepped one (no latency). Call before MusicOpen.
void StartVirtualTime(const VirtualTimeSettings& settings);
// Back to the system clock and the real sound output.
void StopVirtualTime();

// Audio frames at 44100 Hz since time 0.
uint64_t VirtualTimeNow();
// The clock that StartVirtualTime installs: its millisecond reading, and its wait,
// which moves on to the first audio frame whose reading is ms further (Delay's wait).
uint32_t ReadVirtualMilliseconds();
void WaitVirtualMilliseconds(uint32_t ms);
void AdvanceVirtualTime(uint64_t frames);
void AdvanceVirtualTimeTo(uint64_t frame);
// To the first audio frame of the next video frame (video frame n starts at
// n * 44100 / videoFramesPerSecond, rounded down).
void AdvanceVirtualTimeToNextVideoFrame();
