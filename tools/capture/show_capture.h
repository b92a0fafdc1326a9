#pragma once
// Turns the show, run in virtual time on the headless display, into a video file:
// the picture on show at the start of each video frame goes to an ffmpeg child as
// raw frames, the sound to a WAV file, and at the end both are muxed into the output.
#include <cstdint>
#include <string>

struct CaptureSettings {
  std::string output;  // as given; made absolute against the working folder
  uint32_t framesPerSecond = 60;
  uint64_t maxAudioFrames = 0;  // at 44100 Hz; 0: the whole show
};

// Makes a work folder beside the output and starts the encoder. On failure prints
// one line on standard error and returns false.
bool StartCapture(const CaptureSettings& settings);

// Virtual time's audio sink: takes the sound and emits every video frame that starts
// within it. Ends the program (through EndProgram) at the time limit or after an interrupt.
void CaptureAudio(const int16_t* samples, uint32_t frames, void* user);

// The program-end hook: finishes the video and ends the process (status 0 when the
// file was written, 1 when not; another show status is passed on with nothing written).
[[noreturn]] void FinishCapture(int status);

// For atexit: the show ended through exit() on an error; stop the encoder and remove
// the work folder. The exit status stays the show's.
void AbandonCapture();

// Async-signal-safe: the capture ends, keeping what it has, at the next step of time.
void RequestCaptureStop();
