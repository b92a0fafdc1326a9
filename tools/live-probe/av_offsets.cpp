/*
 * Matches pictures seen on screen to logged frames and compares their times with the recorded
 * music. Log times are in milliseconds, picture times in nanoseconds and music positions in sound
 * frames, so each function first brings both sides to one unit. The music's alignment converts
 * between capture and recording positions, in either direction.
 */
#include "av_offsets.h"

#include <map>

#include "app/show_table.h"

// Scenes count from 1. With a rowScaler of 4, logged row 13 is music row 3; a frame outside the
// scenes keeps its row unchanged.
uint32_t MusicRowOfFrame(const LoggedFrame& frame) {
  if (frame.scene < 1 || frame.scene > SceneCount) return frame.row;
  return frame.row / TimelineScenes[frame.scene - 1].rowScaler;
}

FlashOffsets MeasureFlashOffsets(const std::vector<ScreenPicture>& pictures, const std::vector<size_t>& flashes,
                                 const FramesByCrc& log, const ModuleTimeline& timeline, const HeardMusic& music,
                                 double calibrationMs) {
  FlashOffsets result;
  for (const size_t index : flashes) {
    const ScreenPicture& picture = pictures[index];
    const long found = FrameOfPicture(log, picture.crc, static_cast<double>(picture.nanos));
    if (found < 0) {
      ++result.notInLog;
      continue;
    }
    const LoggedFrame& frame = (*log.frames)[static_cast<size_t>(found)];
    // Flashes dropped here or for a missing row start are not counted in notInLog.
    if (!frame.hasPosition || frame.scene < 1 || frame.scene > SceneCount || !music.alignment->heard) continue;
    const auto start = timeline.rowStarts.find(MusicRowKey(frame.order, MusicRowOfFrame(frame)));
    if (start == timeline.rowStarts.end()) continue;
    // Music position to capture frame, to recorded frame, to nanoseconds on the pictures' clock.
    const double heardNanos =
        music.frameZeroNanos + RecordedFrame(*music.alignment, music.captureMusicStart + start->second) * 1e9 / SoundRate;
    // Positive when the flash came after its sound.
    const double offset = (static_cast<double>(picture.nanos) - heardNanos) / 1e6 - calibrationMs;
    result.measured.push_back(FlashOffset{frame.scene, frame.order, frame.row,
                                          static_cast<double>(start->second) / SoundRate * 1000, frame.heardMs, offset});
  }
  return result;
}

std::vector<double> PresentedToShownMs(const std::vector<ScreenPicture>& pictures, const FramesByCrc& log) {
  std::vector<double> delays;
  std::map<long, bool> seen;
  for (const ScreenPicture& picture : pictures) {
    const long found = FrameOfPicture(log, picture.crc, static_cast<double>(picture.nanos));
    // The test for a negative index must come first, as the later ones use it. Only the first
    // matching picture of a frame counts.
    if (found < 0 || seen[found] || (*log.frames)[static_cast<size_t>(found)].scene < 1) continue;
    seen[found] = true;
    delays.push_back(static_cast<double>(picture.nanos) / 1e6 - log.logStartMs -
                     (*log.frames)[static_cast<size_t>(found)].presentedMs);
  }
  return delays;
}

std::vector<double> HeardErrorsMs(const FramesByCrc& log, const HeardMusic& music) {
  std::vector<double> errors;
  for (const LoggedFrame& frame : *log.frames) {
    if (frame.heardMs <= 0) continue;
    const double nanos = (log.logStartMs + frame.presentedMs) * 1e6;
    const double recorded = (nanos - music.frameZeroNanos) * SoundRate / 1e9;
    // The reverse of the path in MeasureFlashOffsets: from a recorded frame back to a position in
    // the music.
    const double heardFrames = CaptureFrameAt(*music.alignment, recorded) - static_cast<double>(music.captureMusicStart);
    errors.push_back(frame.heardMs - heardFrames * 1000.0 / SoundRate);
  }
  return errors;
}
