#include "show_capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/frame_buffer.h"
#include "child_process.h"
#include "display/display.h"
#include "base/program_end.h"
#include "wav_file.h"

namespace {
constexpr uint32_t AudioRate = 44100;
constexpr uint64_t ProgressEvery = 10 * uint64_t{AudioRate};
constexpr uint32_t FrameRowBytes = FrameWidth * 4;
constexpr uint32_t FrameBytes = FrameRowBytes * FrameHeight;
// The 320 x 200 picture at its 4:3 shape: each pixel 4 wide and 4.8 tall.
const char* const ViewingScale =
    "scale=1280:960:flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p,setsar=1";

CaptureSettings Settings;
std::string OutputPath, WorkFolder, VideoPath, AudioPath;
ChildProcess Encoder;
bool Active = false;
bool Finishing = false;
uint64_t AudioFrames = 0;
uint64_t VideoFrames = 0;
uint64_t NextProgress = ProgressEvery;
volatile std::sig_atomic_t StopRequested = 0;
const uint8_t BlackFrame[FrameBytes] = {};

uint64_t VideoFrameStart(uint64_t frame) { return frame * AudioRate / Settings.framesPerSecond; }

std::string ShowTime(uint64_t audioFrames) {
  const uint64_t seconds = audioFrames / AudioRate;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

void RemoveWorkFolder() {
  if (WorkFolder.empty()) return;
  unlink(VideoPath.c_str());
  unlink(AudioPath.c_str());
  rmdir(WorkFolder.c_str());
  WorkFolder.clear();
}

// Stops the encoder without waiting for it to finish a file nobody will keep.
void StopEncoder() {
  if (Encoder.pid > 0) kill(Encoder.pid, SIGTERM);
  WaitChild(&Encoder);
}

[[noreturn]] void FailCapture(const std::string& line) {
  Finishing = true;
  std::fflush(stdout);
  std::fprintf(stderr, "vesper-capture: %s\n", line.c_str());
  std::string ignored;
  CloseWav(&ignored);
  StopEncoder();
  RemoveWorkFolder();
  std::fflush(nullptr);
  std::_Exit(1);
}

[[noreturn]] void FailEncoder(const char* step) {
  Finishing = true;
  const std::string failure = DescribeFailure(WaitChild(&Encoder));
  FailCapture(std::string("ffmpeg failed while ") + step + " (" + (failure.empty() ? "it stopped early" : failure) +
              "); nothing captured");
}

void WriteVideoFrame() {
  const PresentedFrame frame = LastPresentedFrame();
  bool fed = true;
  if (frame.count == 0 || frame.depth != 32 || frame.width != FrameWidth || frame.height != FrameHeight) {
    fed = FeedChild(&Encoder, BlackFrame, FrameBytes);  // nothing shown yet
  } else if (frame.pitch == static_cast<int32_t>(FrameRowBytes)) {
    fed = FeedChild(&Encoder, frame.pixels, FrameBytes);
  } else {
    for (uint32_t y = 0; fed && y < FrameHeight; ++y) {
      fed = FeedChild(&Encoder, frame.pixels + static_cast<size_t>(frame.pitch) * y, FrameRowBytes);
    }
  }
  if (!fed) FailEncoder("encoding the video");
  ++VideoFrames;
}

std::vector<std::string> EncoderArguments() {
  return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats",
          "-f", "rawvideo", "-pixel_format", "bgr0", "-video_size", "320x200",
          "-framerate", std::to_string(Settings.framesPerSecond), "-i", "pipe:0",
          "-vf", ViewingScale, "-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
          "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
          "-y", VideoPath};
}

std::vector<std::string> MuxArguments() {
  std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                        "-i", VideoPath, "-i", AudioPath, "-map", "0:v:0", "-map", "1:a:0",
                                        "-c:v", "copy", "-c:a", "aac", "-b:a", "192k"};
  const std::string& out = OutputPath;
  if (out.size() > 4 && out.compare(out.size() - 4, 4, ".mkv") != 0) {
    arguments.insert(arguments.end(), {"-movflags", "+faststart"});  // playable while downloading
  }
  arguments.push_back(OutputPath);
  return arguments;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

bool StartCapture(const CaptureSettings& settings) {
  Settings = settings;
  OutputPath = Absolute(settings.output);
  struct stat info{};
  if (stat(OutputPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fprintf(stderr, "vesper-capture: \"%s\" is a folder; name a file to write\n", OutputPath.c_str());
    return false;
  }
  // The work files sit beside the output: the same disk, and no large files in a small /tmp.
  std::string pattern = FolderOf(OutputPath) + "/.vesper-capture-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    std::fprintf(stderr, "vesper-capture: cannot make a work folder in \"%s\": %s\n", FolderOf(OutputPath).c_str(),
                 std::strerror(errno));
    return false;
  }
  WorkFolder = name.data();
  VideoPath = WorkFolder + "/video.mp4";
  AudioPath = WorkFolder + "/audio.wav";

  std::string error;
  if (!OpenWav(AudioPath, &error)) {
    std::fprintf(stderr, "vesper-capture: %s\n", error.c_str());
    RemoveWorkFolder();
    return false;
  }
  const int started = StartChild(EncoderArguments(), true, &Encoder);
  if (started != 0) {
    std::fprintf(stderr, "vesper-capture: cannot run ffmpeg: %s%s\n", std::strerror(started),
                 started == ENOENT ? " (install the ffmpeg package)" : "");
    CloseWav(&error);
    RemoveWorkFolder();
    return false;
  }
  Active = true;
  std::fprintf(stderr, "vesper-capture: capturing the show at %u frames a second to %s\n", Settings.framesPerSecond,
               OutputPath.c_str());
  return true;
}

void CaptureAudio(const int16_t* samples, uint32_t frames, void*) {
  if (!Active || Finishing) return;
  uint64_t end = AudioFrames + frames;
  if (Settings.maxAudioFrames != 0 && end > Settings.maxAudioFrames) end = Settings.maxAudioFrames;
  std::string error;
  if (end > AudioFrames && !AppendWav(samples, static_cast<uint32_t>(end - AudioFrames), &error)) FailCapture(error);
  // Each video frame shows the picture on screen at its start.
  while (VideoFrameStart(VideoFrames) < end) WriteVideoFrame();
  AudioFrames = end;
  for (; AudioFrames >= NextProgress; NextProgress += ProgressEvery) {
    std::fprintf(stderr, "vesper-capture: %s of the show captured\n", ShowTime(NextProgress).c_str());
  }
  if (Settings.maxAudioFrames != 0 && AudioFrames >= Settings.maxAudioFrames) EndProgram(0);
  if (StopRequested) {
    std::fprintf(stderr, "vesper-capture: interrupted at %s; keeping what was captured\n",
                 ShowTime(AudioFrames).c_str());
    EndProgram(0);
  }
}

void FinishCapture(int status) {
  if (!Active || Finishing) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  if (status != 0) {
    Finishing = true;
    std::fprintf(stderr, "vesper-capture: the show ended with status %d; nothing captured\n", status);
    std::string ignored;
    CloseWav(&ignored);
    StopEncoder();
    RemoveWorkFolder();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  if (VideoFrames == 0) FailCapture("the show ended before its first frame; nothing captured");
  Finishing = true;

  std::string error;
  if (!CloseWav(&error)) FailCapture(error);
  const std::string encoded = DescribeFailure(WaitChild(&Encoder));
  if (!encoded.empty()) FailCapture("ffmpeg failed while encoding the video (" + encoded + "); nothing captured");

  ChildProcess muxer;
  const int started = StartChild(MuxArguments(), false, &muxer);
  if (started != 0) FailCapture(std::string("cannot run ffmpeg: ") + std::strerror(started));
  const std::string muxed = DescribeFailure(WaitChild(&muxer));
  if (!muxed.empty()) FailCapture("ffmpeg failed while adding the sound (" + muxed + "); nothing captured");
  RemoveWorkFolder();

  char shown[PATH_MAX];
  const char* where = realpath(OutputPath.c_str(), shown) != nullptr ? shown : OutputPath.c_str();
  std::printf("Captured the show to %s (%llu frames, %.1f s)\n", where, static_cast<unsigned long long>(VideoFrames),
              static_cast<double>(VideoFrames) / Settings.framesPerSecond);
  std::fflush(nullptr);
  std::_Exit(0);
}

void AbandonCapture() {
  if (!Active || Finishing) return;
  Finishing = true;
  std::string ignored;
  CloseWav(&ignored);
  StopEncoder();
  RemoveWorkFolder();
  std::fprintf(stderr, "vesper-capture: the show ended with an error; nothing captured\n");
}

void RequestCaptureStop() { StopRequested = 1; }
