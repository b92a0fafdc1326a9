/*
 * Turns a running show into files, with the sound as the clock. StartCapture opens the outputs;
 * from then on CaptureAudio takes sound blocks and emits the video frames that begin inside them,
 * while CaptureFrame takes presented frames for the log, the dump and the contact sheet. An ending
 * that keeps the capture goes through EndProgram to FinishCapture, a failed step goes to
 * FailCapture, and an exit on an error to AbandonCapture. Active and Finishing make the two
 * callbacks do nothing before the start has succeeded or once an ending has begun.
 */
#include "show_capture.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/frame_log.h"
#include "app/program_handles.h"
#include "app/show_start.h"
#include "app/show_table.h"
#include "music/virtual_time.h"
#include "base/program_end.h"
#include "app/run_files.h"
#include "capture_progress.h"
#include "contact_sheet.h"
#include "frame_dump.h"
#include "music/music.h"
#include "video_encoder.h"
#include "wav_file.h"

namespace {
constexpr uint32_t AudioRate = 44100;

CaptureSettings Settings;
std::string SheetPath;
WavFile Sound;
bool Active = false;
bool Finishing = false;
int KeptStatus = 0;  // the exit status when what was captured is kept
uint64_t AudioFrames = 0;
uint64_t FramesSeen = 0;
// A type that a signal handler may write; CaptureAudio looks at it after each block it has taken.
volatile std::sig_atomic_t StopRequested = 0;

std::string ShowTime(uint64_t audioFrames) {
  const uint64_t seconds = audioFrames / AudioRate;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

// What was written so far stays (the log says how far the show got); the video goes.
void CloseEverything() {
  std::string ignored;
  CloseFrameLog(&ignored);
  CloseWav(&Sound, &ignored);
  AbandonVideo();
}

[[noreturn]] void FailCapture(int status, const std::string& line) {
  Finishing = true;
  EndProgressLine();
  std::fflush(stdout);
  std::fprintf(stderr, "vesper-capture: %s\n", line.c_str());
  CloseEverything();
  // _Exit skips the atexit handlers and the flush of stdio, so the run folder and the streams are
  // dealt with by hand.
  RemoveRunFolder();
  std::fflush(nullptr);
  std::_Exit(status);
}

std::string SheetPathFor(const std::string& output) {
  const size_t dot = output.rfind('.');
  const size_t slash = output.rfind('/');
  // In /a.b/show the dot belongs to the folder, so the result is /a.b/show-contact-sheet.png;
  // /a/show.mp4 becomes /a/show-contact-sheet.png.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? output.substr(0, dot) : output) + "-contact-sheet.png";
}

// A module that ends before the show's end order would leave the last scene running until
// Escape, which nobody presses here: stop and keep what was captured.
void StopWhenTheMusicEndsEarly(const ShowFrame& frame) {
  if (frame.stage != ShowStage::Scenes || !frame.hasPosition || frame.order == ShowEndOrder()) return;
  if (!MusicProgressSoFar(MainMusic).ended) return;
  // The position heard last stays the position once the song is over.
  const uint32_t position = MusicPosition(MainMusic);
  // The low half is the order, the high half the row in the steps of the scene: 0x00400005 with a
  // rowScaler of 4 is order 5, row 64 / 4 = 16.
  const unsigned order = position & 0xFFFF;
  // In whole rows, also where the scene counts finer steps.
  const unsigned row = (position >> 16) / TimelineScenes[frame.scene - 1].rowScaler;
  EndProgressLine();
  std::fprintf(stderr,
               "vesper-capture: the music ended at order %u, row %u, before the show reached order %u, where it "
               "ends; the show would wait for Escape there, so the capture stops and keeps what it has\n",
               order, row, ShowEndOrder());
  // EndProgram gets 0 so that FinishCapture completes the files; the exit status 1 travels in
  // KeptStatus.
  KeptStatus = 1;
  EndProgram(0);
}
}  // namespace

int StartCapture(const CaptureSettings& settings) {
  Settings = settings;
  std::string error;
  // The first failure skips the steps after it, so error keeps its reason. The encoder comes last
  // and is not started when a file could not be opened.
  bool started = Settings.logPath.empty() || OpenFrameLog(Settings.logPath, false, &error);
  started = started && (Settings.wavPath.empty() || OpenWav(&Sound, Settings.wavPath, &error));
  started = started && (Settings.dumpFolder.empty() ||
                        StartFrameDump(Settings.dumpFolder, Settings.dumpFirst, Settings.dumpLast, &error));
  started = started && (!Settings.video || StartVideo(Settings.output, Settings.framesPerSecond, &error));
  if (!started) {
    std::fprintf(stderr, "vesper-capture: %s\n", error.c_str());
    CloseEverything();
    return 2;
  }
  SheetPath = SheetPathFor(Settings.output);
  Active = true;
  StartProgress(Settings.framesPerSecond);
  if (Settings.video) {
    std::fprintf(stderr, "vesper-capture: capturing the show at %u frames a second to %s\n",
                 Settings.framesPerSecond, Settings.output.c_str());
  } else {
    std::fprintf(stderr, "vesper-capture: running the show in virtual time at %u frames a second, no video\n",
                 Settings.framesPerSecond);
  }
  return 0;
}

void CaptureAudio(const int16_t* samples, uint32_t frames, void*) {
  // Time before the order started at belongs to no capture.
  if (!Active || Finishing || SkippingShow()) return;
  uint64_t end = AudioFrames + frames;
  // With a limit of 44100, 44000 already taken and a block of 512, end becomes 44100 and 100
  // frames of the block are used.
  if (Settings.maxAudioFrames != 0 && end > Settings.maxAudioFrames) end = Settings.maxAudioFrames;
  std::string error;
  if (end > AudioFrames) {
    const uint32_t taken = static_cast<uint32_t>(end - AudioFrames);
    if (Sound.file != nullptr && !AppendWav(&Sound, samples, taken, &error)) FailCapture(2, error);
    if (Settings.video && !AddVideoSound(samples, taken, &error)) FailCapture(2, error);
  }
  // Each video frame shows the picture on screen at its start.
  while (Settings.video && VideoFramesWritten() * AudioRate / Settings.framesPerSecond < end) {
    if (!AddVideoFrame(&error)) FailCapture(2, error + "; nothing captured");
  }
  // Brought up to date before either ending below, since the interrupt message and the summary in
  // FinishCapture read it.
  AudioFrames = end;
  if (Settings.maxAudioFrames != 0 && AudioFrames >= Settings.maxAudioFrames) EndProgram(0);
  if (StopRequested) {
    EndProgressLine();
    std::fprintf(stderr, "vesper-capture: interrupted at %s; keeping what was captured\n",
                 ShowTime(AudioFrames).c_str());
    EndProgram(0);
  }
}

void CaptureFrame(const ShowFrame& frame, void*) {
  if (!Active || Finishing) return;
  // Comes before the count and the log, so the frame that reaches the order appears in neither. A
  // jump past the order ends the capture too.
  if (Settings.toOrder >= 0 && frame.hasPosition && frame.order >= Settings.toOrder) EndProgram(0);
  ++FramesSeen;
  std::string error;
  if (!Settings.logPath.empty() && !LogFrame(frame, FrameCrc(frame.frameBuffer), nullptr, &error)) FailCapture(2, error);
  if (!DumpFrame(frame.number, frame.frameBuffer, &error)) FailCapture(2, error);
  if (Settings.video) OfferSheetFrame(frame);
  UpdateProgress(VirtualTimeNow());
  StopWhenTheMusicEndsEarly(frame);
}

void FinishCapture(int status) {
  if (!Active || Finishing) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  Finishing = true;
  EndProgressLine();
  if (status != 0) {
    std::fprintf(stderr, "vesper-capture: the show ended with status %d%s\n", status,
                 Settings.video ? "; nothing captured" : "");
    CloseEverything();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  if (FramesSeen == 0 && VideoFramesWritten() == 0) {
    FailCapture(1, "the show ended before its first frame; nothing captured");
  }

  std::string error;
  // Closing is checked like writing, because buffered data may fail to reach the disk only now.
  // FailCapture closes everything once more, which does nothing to a file already closed.
  if (!CloseFrameLog(&error)) FailCapture(2, error);
  if (!CloseWav(&Sound, &error)) FailCapture(2, error);
  if (Settings.video) {
    const uint64_t videoFrames = VideoFramesWritten();
    if (!FinishVideo(&error)) FailCapture(2, error + "; nothing captured");
    // Comes after the video has succeeded, so that a failed one leaves no new sheet.
    WriteContactSheet(SheetPath);
    char shown[PATH_MAX];
    const char* where = realpath(Settings.output.c_str(), shown) != nullptr ? shown : Settings.output.c_str();
    std::printf("Captured the show to %s (%llu frames, %.1f s)\n", where, static_cast<unsigned long long>(videoFrames),
                static_cast<double>(videoFrames) / Settings.framesPerSecond);
    // Reuses shown, which where may point into, so the line above has to be printed first.
    std::printf("Contact sheet: %s\n", realpath(SheetPath.c_str(), shown) != nullptr ? shown : SheetPath.c_str());
  } else {
    std::printf("Ran the show in virtual time: %llu frames presented, %.1f s of show in %.1f s\n",
                static_cast<unsigned long long>(FramesSeen), static_cast<double>(AudioFrames) / AudioRate,
                ProgressWallSeconds());
  }
  if (!Settings.logPath.empty()) std::printf("Log: %s\n", Settings.logPath.c_str());
  if (!Settings.wavPath.empty()) std::printf("Sound: %s\n", Settings.wavPath.c_str());
  if (!Settings.dumpFolder.empty()) {
    std::printf("Frames: %llu written to %s\n", static_cast<unsigned long long>(FramesDumped()),
                Settings.dumpFolder.c_str());
  }
  std::fflush(nullptr);
  std::_Exit(KeptStatus);
}

// Returns to exit() instead of ending the process, which lets the status of the show stand.
void AbandonCapture() {
  if (!Active || Finishing) return;
  Finishing = true;
  EndProgressLine();
  CloseEverything();
  std::fprintf(stderr, "vesper-capture: the show ended with an error%s\n", Settings.video ? "; nothing captured" : "");
}

void RequestCaptureStop() { StopRequested = 1; }
