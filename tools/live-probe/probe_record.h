#pragma once
// The probe's recording: the sound of a PulseAudio source (the monitor of the sink the
// show plays to) and the pictures of the largest window on an X display, both stamped
// with one monotonic clock, written to a folder for the analysis:
//   sound.raw         the recorded frames, stereo 16-bit at 44100 Hz
//   sound-times.txt   per read: frames recorded so far, the clock (ns) and the source's latency (us)
//   screen.txt        per change of the picture: the clock (ns), the CRC-32 of the 320 x 200
//                     picture read back from the window and its mean brightness (0 to 255)
#include <string>

struct ProbeRecordSettings {
  std::string folder;
  std::string source;     // the PulseAudio source to record
  double seconds = 0;     // 0: until SIGINT or SIGTERM
  bool unscaled = false;  // the picture at the window's top left at 320 x 200, not fitted to it
};

// Returns the exit status: 0 done, 2 when the display, the sound server or a file fails.
int RecordScreenAndSound(const ProbeRecordSettings& settings);
