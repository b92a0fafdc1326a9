#pragma once
// Virtual time: nothing waits on the wall clock. The caller moves time on; the
// music renders exactly the audio that time needs and reports the position heard
// at that time. Delay moves the clock by its wait; presenting moves it as a flipping
// display does, with the video frames' starts as its retraces (app/virtual_show wires
// it to the display). The capture of the show, vesper-play-module and the tests run on it.
#include <cstdint>

struct VirtualTimeSettings {
  uint32_t videoFramesPerSecond = 60;
  // Receives every frame of audio in order from time 0 (stereo 16-bit, 44100 Hz):
  // the music where it plays, silence elsewhere. May be null.
  void (*audio)(const int16_t* samples, uint32_t frames, void* user) = nullptr;
  void* user = nullptr;
  // Called when a queued flip takes effect (at a video frame start, before any audio
  // from that start on is handed over). May be null.
  void (*flipped)() = nullptr;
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

// Presenting, as a display that flips at its retraces: video frame n starts at
// n * 44100 / videoFramesPerSecond, rounded down, and each start is a retrace.
// Before the back buffer is locked: time moves on until the previous frame's flip has
// happened (at once when it has).
void WaitForVirtualFlip();
// After the flip was queued: it takes effect at the first video frame start strictly
// after now, and presenting returns at once. A frame presented right after the one
// before thus waits one video frame; a paced one, presented a budget after it, none.
void QueueVirtualFlip();
// The audio frame at which the queued flip takes effect; 0 when none is queued.
uint64_t QueuedVirtualFlipAt();
