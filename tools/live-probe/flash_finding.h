#pragma once
// Flashes seen on the screen and clicks heard in the sound: the show's white flashes,
// and the flash-and-click calibration's pairs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "probe_recording.h"

// A picture at least this much brighter than the one before is a flash ...
constexpr int FlashRise = 40;
// ... unless another such rise came less than this long before it.
constexpr int64_t FlashQuietNanos = 150000000;

// The indices into pictures of the flashes, in order.
std::vector<size_t> FindFlashes(const std::vector<ScreenPicture>& pictures);

// A click is a left sample of at least this magnitude ...
constexpr int ClickLevel = 8000;
// ... after at least this many quiet frames (a tenth of a second).
constexpr uint64_t ClickQuietFrames = SoundRate / 10;

// When each click was heard (monotonic ns), from the time of the recorded frame 0.
std::vector<double> FindClicks(const StereoSound& sound, double frameZeroNanos);

// The calibration's readings in ms, flash minus click, for every flash and click within
// 100 ms of each other (the flash-clicks come half a second apart).
std::vector<double> PairFlashesWithClicks(const std::vector<int64_t>& flashNanos, const std::vector<double>& clickNanos);
