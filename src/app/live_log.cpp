#include "app/live_log.h"

#include <cstdio>
#include <string>

#include "app/frame_log.h"
#include "app/frame_log_columns.h"
#include "app/live_timing.h"
#include "app/program_handles.h"
#include "app/show_frames.h"
#include "base/io_error.h"
#include "base/program_end.h"
#include "base/timing.h"
#include "display/display.h"
#include "music/music.h"

namespace {
std::string Path;
int64_t StartNanos = 0;
bool Writing = false;

void LogLiveFrame(const ShowFrame& frame, void*) {
  if (!Writing) return;
  const int64_t presented = LastPresentNanos();
  int64_t heard = MainMusic != 0 ? MusicHeardMs(MainMusic) : -1;
  // The position was read after the flip (and any wait for the refresh tick): take
  // back the time since, to have what was heard as the frame was presented.
  if (heard >= 0) {
    heard -= (MonotonicNanos() - presented) / 1000000;
    if (heard < 0) heard = 0;
  }
  const LiveFrameTiming timing{static_cast<uint32_t>((presented - StartNanos) / 1000000), heard};
  std::string error;
  if (!LogFrame(frame, FrameCrc(frame.frameBuffer), &timing, &error)) {
    // The show goes on; the log says how far it got.
    std::fprintf(stderr, "vesper: %s; the frame log stops here\n", error.c_str());
    Writing = false;
  }
}

// A step of the program's end, after the sound has stopped: whichever way the show ends.
void FinishLiveLog() {
  std::string error;
  if (!CloseFrameLog(&error)) std::fprintf(stderr, "vesper: %s\n", error.c_str());
  // The clock reading of presented_ms 0 lets a measurement from outside line the log up with its own.
  std::fprintf(stderr, "vesper: frame log %s written (%s); the sound device ran dry %u times\n", Path.c_str(),
               FrameLogClockNote(StartNanos).c_str(), MusicUnderruns());
  // Whether a late frame was the show's (drawn past its budget, woken late) or the display's.
  const PacedWaitCounts waits = PacedWaitsSoFar();
  const PresentDurations presents = PresentDurationsSoFar();
  const MusicOutputChanges outputs = MusicOutputChangesSoFar();
  std::fprintf(stderr,
               "vesper: %u paced frames, %u of them drawn past their budget and %u woken more than 1 ms late; "
               "%u presents, %u of them over 3 ms (the longest %.1f ms); the sound output stopped working %u "
               "times and came back %u times\n",
               waits.waits, waits.drawnPastBudget, waits.wokeLate, presents.presents, presents.overThreeMs,
               static_cast<double>(presents.longestNanos) / 1e6, outputs.lost, outputs.cameBack);
}
}  // namespace

void StartLiveLog(const char* path) {
  Path = path;
  std::string error;
  if (!OpenFrameLog(Path, true, &error)) {
    std::fprintf(stderr, "vesper: %s\n", error.c_str());
    EndProgram(IoErrorExitStatus);
  }
  StartNanos = MonotonicNanos();
  Writing = true;
  SetShowFrameObserver(LogLiveFrame, nullptr);
  AtProgramEnd(FinishLiveLog);
}
