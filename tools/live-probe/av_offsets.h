#pragma once
// Picture against sound: every flash of the show on the screen against the first sound
// of its row in the recording (the A/V offset), and, where the log's clock is known, how
// long a presented frame took to show and how far the log's heard_ms is from what the
// recording heard at the same moment.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame_matching.h"
#include "module_timeline.h"
#include "probe_recording.h"
#include "sound_alignment.h"

// Where the capture's music is in the recording: the alignment, the capture's frame where
// the music starts, and when (monotonic ns) the recorded frame 0 was heard.
struct HeardMusic {
  const SoundAlignment* alignment;
  uint64_t captureMusicStart;
  double frameZeroNanos;
};

// The music's row of a frame of the log: the log counts a row in the scene's own steps
// (the show's table gives how many steps a row each scene reads).
uint32_t MusicRowOfFrame(const LoggedFrame& frame);

struct FlashOffset {
  int scene;
  uint32_t order, row;  // row as the log has it
  double rowMs;         // the row's first sound, ms into the music
  double heardMs;       // heard_ms of the flash's frame in the log
  double offsetMs;      // flash on screen minus the row's first sound heard, calibration taken off
};
struct FlashOffsets {
  std::vector<FlashOffset> measured;
  size_t notInLog = 0;  // flashes whose picture is no frame of the log
};
// flashes: indices into pictures. A flash is measured when its frame is one of the
// scenes' with a position, its row sounds in the module and the music was heard.
FlashOffsets MeasureFlashOffsets(const std::vector<ScreenPicture>& pictures, const std::vector<size_t>& flashes,
                                 const FramesByCrc& log, const ModuleTimeline& timeline, const HeardMusic& music,
                                 double calibrationMs);

// For each frame of the scenes seen on the screen, the first time it was seen less the
// time it was presented (ms); log.logStartMs must be known.
std::vector<double> PresentedToShownMs(const std::vector<ScreenPicture>& pictures, const FramesByCrc& log);

// For each frame with a heard_ms, heard_ms less the ms of music the recording heard as
// the frame was presented; log.logStartMs must be known.
std::vector<double> HeardErrorsMs(const FramesByCrc& log, const HeardMusic& music);
