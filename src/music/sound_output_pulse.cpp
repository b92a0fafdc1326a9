// The sound output on a PulseAudio server, when one answers (and SDL_AUDIODRIVER names
// no other driver): a thread of our own
// renders whatever the server asks for, keeps a buffer large enough to ride out a
// busy machine, and asks the server how much of what it was handed has not been
// heard yet, so the position heard follows the device's real latency.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/thread_priority.h"
#include "music/heard_report.h"
#include "music/module_renderer.h"
#include "music/sound_output.h"

namespace {
constexpr uint32_t FrameBytes = 4;
// About 372 ms queued at the server: the server itself may not ask for more for a while
// on a busy machine (190 ms were seen), and neither may a sound thread waiting for a
// core. The latency costs nothing: the position heard takes it off.
constexpr uint32_t TargetFrames = 16384;
// The server asks for more once this much has played (about 23 ms).
constexpr uint32_t RequestFrames = 1024;
constexpr uint32_t PieceFrames = 4096;
// The heard position runs on from the last report for at most this long, so that a
// stalled stream never reports sound that has not been heard.
constexpr int64_t LongestRunOnNanos = 50'000'000;

pa_mainloop* Loop = nullptr;
pa_context* Context = nullptr;
pa_stream* Stream = nullptr;
std::thread Worker;
std::atomic<bool> Running{false};
std::atomic<uint32_t> Underruns{0};
uint64_t WrittenFrames = 0;  // owned by the thread that writes
// Set by the writing thread when the server or the stream went away; when, first.
std::atomic<bool> Lost{false};
std::atomic<int64_t> LostNanos{0};

// The stream has been playing silence until the server took it in its stride (see WarmUp).
bool Warm = false;
// The renderer's frame and the clock when the music was handed to the stream: what is
// heard never runs ahead of the real clock from there, whatever a young stream reports.
uint64_t StartFrame = 0;
int64_t StartNanos = 0;

// What the writing thread saw last: the frame heard and when.
HeardChannel Heard;
uint64_t LastHeard = 0;

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The frames handed to the server minus those it has not played yet.
void ReportHeard() {
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(Stream, &latency, &negative) != 0) return;
  const uint64_t pending = negative != 0 ? 0 : latency * OutputRate / 1000000;
  PublishHeard(&Heard, WrittenFrames > pending ? WrittenFrames - pending : 0, NowNanos());
}

void OnUnderflow(pa_stream*, void*) { Underruns.fetch_add(1, std::memory_order_relaxed); }

void Feed() {
  static int16_t piece[PieceFrames * 2];
  size_t writable = pa_stream_writable_size(Stream);
  while (writable >= FrameBytes) {
    uint32_t frames = static_cast<uint32_t>(writable / FrameBytes);
    if (frames > PieceFrames) frames = PieceFrames;
    RenderDeviceFrames(piece, frames);
    if (pa_stream_write(Stream, piece, frames * FrameBytes, nullptr, 0, PA_SEEK_RELATIVE) != 0) return;
    WrittenFrames += frames;
    writable = pa_stream_writable_size(Stream);
  }
}

// Sound first: a real-time thread where the system allows it (as sound servers do),
// else a raised priority, else as it is.
void RaiseThreadPriority() {
  if (!RaiseThreadToRealTime(10)) RaiseThreadNice(-11);
}

void Play() {
  RaiseThreadPriority();
  while (Running.load(std::memory_order_acquire)) {
    if (pa_mainloop_iterate(Loop, 1, nullptr) < 0 || pa_stream_get_state(Stream) != PA_STREAM_READY) {
      // The server was stopped or restarted, or the stream taken away: nothing more is
      // heard from here. The show moves the music on elsewhere.
      LostNanos.store(NowNanos(), std::memory_order_relaxed);
      Lost.store(true, std::memory_order_release);
      return;
    }
    Feed();
    ReportHeard();
  }
}

// Runs the main loop until the state function says ready (true) or failed (false).
template <typename State>
bool WaitUntilReady(State state) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (;;) {
    const int reached = state();
    if (reached != 0) return reached > 0;
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (pa_mainloop_iterate(Loop, 1, nullptr) < 0) return false;
  }
}

void Close() {
  if (Stream != nullptr) {
    pa_stream_disconnect(Stream);
    pa_stream_unref(Stream);
  }
  if (Context != nullptr) {
    pa_context_disconnect(Context);
    pa_context_unref(Context);
  }
  if (Loop != nullptr) pa_mainloop_free(Loop);
  Stream = nullptr;
  Context = nullptr;
  Loop = nullptr;
}

// A driver named for SDL is a choice of the user's: SDL alone then looks for it.
bool SdlDriverChosen() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr && driver[0] != '\0' && std::strcmp(driver, "pulseaudio") != 0 && std::strcmp(driver, "pulse") != 0;
}

bool Open() {
  if (SdlDriverChosen()) return false;
  Underruns.store(0);
  Lost.store(false);
  Warm = false;
  Loop = pa_mainloop_new();
  if (Loop == nullptr) return false;
  Context = pa_context_new(pa_mainloop_get_api(Loop), "vesper");
  // Never start a server of our own: without one the show plays through SDL or silently.
  if (Context == nullptr || pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      !WaitUntilReady([] {
        const pa_context_state_t state = pa_context_get_state(Context);
        return state == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(state) ? 0 : -1;
      })) {
    Close();
    return false;
  }
  const pa_sample_spec format{PA_SAMPLE_S16LE, OutputRate, 2};
  Stream = pa_stream_new(Context, "Vesper", &format, nullptr);
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.tlength = TargetFrames * FrameBytes;
  attributes.prebuf = static_cast<uint32_t>(-1);
  attributes.minreq = RequestFrames * FrameBytes;
  attributes.fragsize = static_cast<uint32_t>(-1);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                                    PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
  if (Stream == nullptr || pa_stream_connect_playback(Stream, nullptr, &attributes, flags, nullptr, nullptr) < 0 ||
      !WaitUntilReady([] {
        const pa_stream_state_t state = pa_stream_get_state(Stream);
        return state == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(state) ? 0 : -1;
      })) {
    Close();
    return false;
  }
  pa_stream_set_underflow_callback(Stream, OnUnderflow, nullptr);
  return true;
}

bool Start() {
  if (Running.load()) return true;
  // An output taken over mid-music (after a skip ahead, or from the stand-in of a lost
  // output) goes on from the renderer's frame.
  WrittenFrames = RenderedDeviceFrames();
  LastHeard = WrittenFrames;
  StartFrame = WrittenFrames;
  StartNanos = NowNanos();
  ClearHeard(&Heard);
  if (Warm) {
    // The silence queued while warming up goes; the music takes its place at once.
    pa_operation* flush = pa_stream_flush(Stream, nullptr, nullptr);
    if (flush != nullptr) pa_operation_unref(flush);
    static int16_t piece[PieceFrames * 2];
    for (uint32_t frames = 0; frames < TargetFrames; frames += PieceFrames) {
      RenderDeviceFrames(piece, PieceFrames);
      if (pa_stream_write(Stream, piece, PieceFrames * FrameBytes, nullptr, 0, PA_SEEK_RELATIVE) != 0) break;
      WrittenFrames += PieceFrames;
    }
    Warm = false;
  } else {
    // Filled before it is uncorked, so that the first thing heard is a full buffer.
    Feed();
  }
  pa_operation* uncork = pa_stream_cork(Stream, 0, nullptr, nullptr);
  if (uncork != nullptr) pa_operation_unref(uncork);
  Running.store(true, std::memory_order_release);
  Worker = std::thread(Play);
  return true;
}

void Stop() {
  Running.store(false, std::memory_order_release);
  if (!Worker.joinable()) return;
  pa_mainloop_wakeup(Loop);
  Worker.join();
  if (Lost.load()) return;
  pa_operation* cork = pa_stream_cork(Stream, 1, nullptr, nullptr);
  if (cork != nullptr) pa_operation_unref(cork);
}

// A stream that starts on a server may take a while to be played at the pace it is fed (a
// null sink nobody listens to renders two seconds at a time): meanwhile the server takes
// what it is given at once, then asks for nothing. Silence, played until the server holds
// a steady buffer, takes that while; the music follows in Start, heard from where it has
// got to. On the opener's thread; false when the stream fails meanwhile.
bool WarmUp() {
  static const int16_t silence[PieceFrames * 2] = {};
  pa_operation* uncork = pa_stream_cork(Stream, 0, nullptr, nullptr);
  if (uncork != nullptr) pa_operation_unref(uncork);
  const int64_t deadline = NowNanos() + 2'000'000'000;
  int64_t steadySince = 0;
  while (NowNanos() < deadline) {
    if (pa_mainloop_iterate(Loop, 1, nullptr) < 0 || pa_stream_get_state(Stream) != PA_STREAM_READY) return false;
    size_t writable = pa_stream_writable_size(Stream);
    while (writable >= FrameBytes) {
      const size_t bytes = writable < sizeof silence ? writable - writable % FrameBytes : sizeof silence;
      if (pa_stream_write(Stream, silence, bytes, nullptr, 0, PA_SEEK_RELATIVE) != 0) return false;
      writable = pa_stream_writable_size(Stream);
    }
    pa_usec_t latency = 0;
    int negative = 0;
    const bool held = pa_stream_get_latency(Stream, &latency, &negative) == 0 && negative == 0 &&
                      latency * OutputRate / 1000000 >= TargetFrames / 2;
    const int64_t now = NowNanos();
    if (!held) {
      steadySince = 0;
    } else if (steadySince == 0) {
      steadySince = now;
    } else if (now - steadySince > 200'000'000) {
      break;
    }
  }
  Warm = true;
  return true;
}

void StopAndClose() {
  Stop();
  Close();
}

// The last report runs on in real time, for a while: up to the moment the stream was
// lost, when it was.
uint64_t HeardFrameAt(int64_t now) {
  HeardReport report{};
  if (!ReadHeard(&Heard, &report)) return LastHeard;
  int64_t since = now - report.nanos;
  if (since < 0) since = 0;
  if (since > LongestRunOnNanos) since = LongestRunOnNanos;
  uint64_t heard = report.frame + static_cast<uint64_t>(since) * OutputRate / 1000000000;
  const uint64_t rendered = RenderedDeviceFrames();
  if (heard > rendered) heard = rendered;
  const int64_t playing = report.nanos + since - StartNanos;
  const uint64_t realTime = StartFrame + static_cast<uint64_t>(playing > 0 ? playing : 0) * OutputRate / 1000000000;
  if (heard > realTime) heard = realTime;
  if (heard > LastHeard) LastHeard = heard;
  return LastHeard;
}

uint64_t HeardFrame() {
  if (Lost.load(std::memory_order_acquire)) return HeardFrameAt(LostNanos.load(std::memory_order_relaxed));
  // Stopped: what was heard stays.
  if (!Running.load(std::memory_order_acquire)) return HeardFrameAt(-1);
  return HeardFrameAt(NowNanos());
}

bool WasLost(SoundLoss* loss) {
  if (!Lost.load(std::memory_order_acquire)) return false;
  loss->nanos = LostNanos.load(std::memory_order_relaxed);
  loss->heardFrame = HeardFrameAt(loss->nanos);
  return true;
}

uint32_t CountUnderruns() { return Underruns.load(std::memory_order_relaxed); }
}  // namespace

bool OpenWarmPulseOutput() {
  if (!Open()) return false;
  if (WarmUp()) return true;
  Close();
  return false;
}

const SoundOutput PulseOutput = {Open, Start, Stop, StopAndClose, HeardFrame, CountUnderruns, WasLost};
