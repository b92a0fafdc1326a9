/*
 * Builds the output in two ffmpeg runs around a hidden work folder. While the capture goes on,
 * pictures are piped to the first run, which encodes a silent video, and sound is appended to a
 * WAV file; FinishVideo then ends that run and starts a second one that joins the two. A non-empty
 * WorkFolder means that a video is under way: StartVideo sets it, and RemoveWorkFolder clears it
 * when the video is finished, abandoned or could not be started.
 */
#include "video_encoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "base/frame_buffer.h"
#include "child_process.h"
#include "display/display.h"
#include "wav_file.h"

namespace {
// The 320 x 200 picture at its 4:3 shape: each pixel 4 wide and 4.8 tall.
const char* const ViewingScale =
    "scale=1280:960:flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p,setsar=1";
const uint8_t BlackFrame[FrameBytes] = {};

std::string OutputPath, WorkFolder, VideoPath;
uint32_t FramesPerSecond = 60;
WavFile Sound;
ChildProcess Encoder;
uint64_t FramesWritten = 0;

// superfast: the interference scenes are noise to the encoder, and veryfast
// would take longer than the show itself to encode them at 1280 x 960.
std::vector<std::string> EncoderArguments() {
  // Raw video carries no frame marks, so the pixel format and size must agree with what
  // AddVideoFrame sends per picture: 320 * 200 * 4 = 256000 bytes. Options before -i describe the
  // input, those after it the output.
  return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats",
          "-f", "rawvideo", "-pixel_format", "bgr0", "-video_size", "320x200",
          "-framerate", std::to_string(FramesPerSecond), "-i", "pipe:0",
          "-vf", ViewingScale, "-c:v", "libx264", "-preset", "superfast", "-crf", "18",
          "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
          "-y", VideoPath};
}

std::vector<std::string> MuxArguments() {
  std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                        "-i", VideoPath, "-i", Sound.path, "-map", "0:v:0", "-map", "1:a:0",
                                        "-c:v", "copy", "-c:a", "aac", "-b:a", "192k"};
  const std::string& out = OutputPath;
  // The flag belongs to the MP4 and MOV writer, so a .mkv output goes without it; the size test
  // keeps the subtraction from wrapping.
  if (out.size() > 4 && out.compare(out.size() - 4, 4, ".mkv") != 0) {
    arguments.insert(arguments.end(), {"-movflags", "+faststart"});  // playable while downloading
  }
  arguments.push_back(OutputPath);
  return arguments;
}

std::string FolderOf(const std::string& path) {
  // Needs an absolute path: /b.mp4 gives / and /a/b.mp4 gives /a.
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

void RemoveWorkFolder() {
  if (WorkFolder.empty()) return;
  unlink(VideoPath.c_str());
  unlink(Sound.path.c_str());
  // rmdir takes only an empty folder, so both files go first. Clearing the name makes a second
  // call do nothing.
  rmdir(WorkFolder.c_str());
  WorkFolder.clear();
}

std::string EncoderFailure(const char* step, int waitStatus) {
  // An empty description means a clean exit, which is still a failure when the encoder stopped
  // reading before its input ended.
  const std::string failure = DescribeFailure(waitStatus);
  return std::string("ffmpeg failed while ") + step + " (" + (failure.empty() ? "it stopped early" : failure) + ")";
}
}  // namespace

bool StartVideo(const std::string& outputPath, uint32_t framesPerSecond, std::string* error) {
  OutputPath = outputPath;
  FramesPerSecond = framesPerSecond;
  FramesWritten = 0;
  struct stat info{};
  if (stat(OutputPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    *error = "\"" + OutputPath + "\" is a folder; name a file to write";
    return false;
  }
  // The work files sit beside the output: the same disk, and no large files in a small /tmp.
  std::string pattern = FolderOf(OutputPath) + "/.vesper-capture-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so it needs a writable, null-terminated
  // buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    *error = "cannot make a work folder in \"" + FolderOf(OutputPath) + "\": " + std::strerror(errno);
    return false;
  }
  WorkFolder = name.data();
  VideoPath = WorkFolder + "/video.mp4";
  if (!OpenWav(&Sound, WorkFolder + "/audio.wav", error)) {
    RemoveWorkFolder();
    return false;
  }
  const int started = StartChild(EncoderArguments(), true, &Encoder);
  if (started != 0) {
    *error = std::string("cannot run ffmpeg: ") + std::strerror(started) +
             (started == ENOENT ? " (install the ffmpeg package)" : "");
    std::string ignored;
    CloseWav(&Sound, &ignored);
    RemoveWorkFolder();
    return false;
  }
  return true;
}

bool VideoRunning() { return !WorkFolder.empty(); }

bool AddVideoSound(const int16_t* samples, uint32_t frames, std::string* error) {
  return AppendWav(&Sound, samples, frames, error);
}

bool AddVideoFrame(std::string* error) {
  constexpr uint32_t RowBytes = FrameWidth * 4;
  const PresentedFrame frame = LastPresentedFrame();
  bool fed = true;
  // Another screen mode is sent as black too, because the encoder was told this one size.
  if (frame.count == 0 || frame.depth != 32 || frame.width != FrameWidth || frame.height != FrameHeight) {
    fed = FeedChild(&Encoder, BlackFrame, FrameBytes);  // nothing shown yet
  } else if (frame.pitch == static_cast<int32_t>(RowBytes)) {
    fed = FeedChild(&Encoder, frame.pixels, FrameBytes);
  } else {
    for (uint32_t y = 0; fed && y < FrameHeight; ++y) {
      fed = FeedChild(&Encoder, frame.pixels + static_cast<size_t>(frame.pitch) * y, RowBytes);
    }
  }
  if (!fed) {
    *error = EncoderFailure("encoding the video", WaitChild(&Encoder));
    return false;
  }
  // CaptureAudio derives the start of the next frame from this count, so it grows by one per whole
  // picture.
  ++FramesWritten;
  return true;
}

uint64_t VideoFramesWritten() { return FramesWritten; }

bool FinishVideo(std::string* error) {
  bool done = CloseWav(&Sound, error);
  // Waited for even when the sound failed, so that the child is not left running. Closing its
  // input tells ffmpeg that the video is complete, and the file must be finished before the second
  // run reads it.
  const int encoded = WaitChild(&Encoder);
  if (done && !DescribeFailure(encoded).empty()) {
    *error = EncoderFailure("encoding the video", encoded);
    done = false;
  }
  if (done) {
    ChildProcess muxer;
    const int started = StartChild(MuxArguments(), false, &muxer);
    if (started != 0) {
      *error = std::string("cannot run ffmpeg: ") + std::strerror(started);
      done = false;
    } else {
      const int muxed = WaitChild(&muxer);
      if (!DescribeFailure(muxed).empty()) {
        *error = EncoderFailure("adding the sound", muxed);
        done = false;
      }
    }
  }
  RemoveWorkFolder();
  return done;
}

void AbandonVideo() {
  if (WorkFolder.empty()) return;
  std::string ignored;
  CloseWav(&Sound, &ignored);
  // Signalled before the wait, or ffmpeg would first finish its file. The test matters: kill with
  // 0 or -1 reaches whole sets of processes.
  if (Encoder.pid > 0) kill(Encoder.pid, SIGTERM);
  WaitChild(&Encoder);
  RemoveWorkFolder();
}
