#pragma once
// Follows the show, run in virtual time on the headless display, frame by frame
// and sound block by sound block: into a video with its contact sheet, a log of
// every presented frame, raw frames and a WAV file, whichever were asked for.
#include <cstdint>
#include <string>

#include "app/show_frames.h"

struct CaptureSettings {
  bool video = true;
  std::string output;  // the video, absolute
  uint32_t framesPerSecond = 60;
  uint64_t maxAudioFrames = 0;  // at 44100 Hz; 0: the whole show
  std::string logPath, wavPath, dumpFolder;
  uint64_t dumpFirst = 0, dumpLast = 0;
  int toOrder = -1;  // the first frame read at this order ends the capture, uncaptured; -1: the end
};

// Opens what was asked for and starts the encoder. On failure prints one line on
// standard error, leaves nothing behind and returns the exit status; 0 when started.
int StartCapture(const CaptureSettings& settings);

// Virtual time's audio sink: takes the sound and emits every video frame that starts
// within it. Ends the program (through EndProgram) at the time limit or after an interrupt.
void CaptureAudio(const int16_t* samples, uint32_t frames, void* user);
// The show's frame observer. Ends the program when the music has ended before the show.
void CaptureFrame(const ShowFrame& frame, void* context);

// The program-end hook: finishes what was captured and ends the process (status 0,
// or 1 when the music ended before the show; 2 when a file step failed). Another
// status of the show is passed on with no video written.
[[noreturn]] void FinishCapture(int status);

// For atexit: the show ended through exit() on an error; stop the encoder and remove
// the work folder. The exit status stays the show's.
void AbandonCapture();

// Async-signal-safe: the capture ends, keeping what it has, at the next step of time.
void RequestCaptureStop();
