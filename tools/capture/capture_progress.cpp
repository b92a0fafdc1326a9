#include "capture_progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "app/program_handles.h"
#include "app/show_table.h"
#include "music/music_length.h"
#include "music/music.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr double AudioRate = 44100.0;
// After the show's end order it holds black for a second.
constexpr double ClosingSeconds = 1.0;
constexpr double PlainLineEvery = 10.0;  // seconds of show
constexpr double TerminalLineEvery = 0.2;  // seconds of wall clock

Clock::time_point Started;
uint32_t FramesPerSecond = 60;
bool OnTerminal = false;
bool LineOpen = false;
double SecondsToEndOrder = -1;  // from the start of the music
double MusicStart = -1;         // show seconds at which the music began
double NextPlainLine = PlainLineEvery;
double LastTerminalLine = 0;

// Until the music starts: the intro's waits, each frame rounded up to the video
// frames it spans (a 3 ms frame takes one, a 100 ms frame seven at 60 a second).
uint64_t VideoFramesSpanned(uint32_t waitMs) { return uint64_t{waitMs} * FramesPerSecond / 1000 + 1; }

double IntroSeconds() {
  uint64_t spans = VideoFramesSpanned(IntroClosingWaitMs);
  for (const IntroStep& step : IntroSteps) spans += step.frames * VideoFramesSpanned(step.waitMs);
  return static_cast<double>(spans) / FramesPerSecond;
}

double ShowLength(double now) {
  const double musicStart = MusicStart >= 0 ? MusicStart : (now > IntroSeconds() ? now : IntroSeconds());
  return musicStart + SecondsToEndOrder + 1.0 / FramesPerSecond + ClosingSeconds;
}

void FormatTime(char* text, size_t size, double seconds) {
  const long whole = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
  std::snprintf(text, size, "%ld:%02ld", whole / 60, whole % 60);
}

void Print(double now, double wall) {
  char done[48], total[48], left[48];
  const double length = ShowLength(now);
  const double share = length > 0 ? (now < length ? now / length : 1.0) : 0.0;
  const double speed = wall > 0.05 ? now / wall : 0.0;
  FormatTime(done, sizeof done, now);
  FormatTime(total, sizeof total, length);
  FormatTime(left, sizeof left, speed > 0 ? (length - now) / speed : 0);
  if (SecondsToEndOrder < 0) {
    std::fprintf(stderr, "%svesper-capture: %s of the show captured%s", OnTerminal ? "\r" : "", done,
                 OnTerminal ? "\033[K" : "\n");
  } else {
    std::fprintf(stderr, "%svesper-capture: %3.0f%% of the show (%s of %s), %.1fx real time, %s left%s",
                 OnTerminal ? "\r" : "", share * 100.0, done, total, speed, left, OnTerminal ? "\033[K" : "\n");
  }
  LineOpen = OnTerminal;
}
}  // namespace

void StartProgress(uint32_t framesPerSecond) {
  Started = Clock::now();
  FramesPerSecond = framesPerSecond;
  OnTerminal = isatty(STDERR_FILENO) == 1;
}

void UpdateProgress(uint64_t audioFrame) {
  const double now = static_cast<double>(audioFrame) / AudioRate;
  if (SecondsToEndOrder < 0) SecondsToEndOrder = MusicSecondsToOrder(ShowEndOrder());
  if (MusicStart < 0) {
    const MusicProgress music = MusicProgressSoFar(MainMusic);
    if (music.started) MusicStart = now - static_cast<double>(music.heardFrames) / AudioRate;
  }
  if (OnTerminal) {
    // Loading moves the show's clock hardly at all: no speed to tell yet.
    if (now < 1.0) return;
    const double wall = ProgressWallSeconds();
    if (wall - LastTerminalLine < TerminalLineEvery) return;
    LastTerminalLine = wall;
    Print(now, wall);
  } else if (now >= NextPlainLine) {
    while (NextPlainLine <= now) NextPlainLine += PlainLineEvery;
    Print(now, ProgressWallSeconds());
  }
}

void EndProgressLine() {
  if (LineOpen) std::fputc('\n', stderr);
  LineOpen = false;
}

double ProgressWallSeconds() { return std::chrono::duration<double>(Clock::now() - Started).count(); }
