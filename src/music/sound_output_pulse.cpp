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

// What the writing thread saw last, published with a sequence count so that a reader
// never waits for it: it retries the rare read that overlapped a write.
std::atomic<uint32_t> Sequence{0};
std::atomic<uint64_t> ReportFrame{0};
std::atomic<int64_t> ReportNanos{0};
std::atomic<bool> Reported{false};
uint64_t LastHeard = 0;

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Publish(uint64_t heard) {
  const int64_t now = NowNanos();
  Sequence.fetch_add(1, std::memory_order_acq_rel);
  ReportFrame.store(heard, std::memory_order_relaxed);
  ReportNanos.store(now, std::memory_order_relaxed);
  Sequence.fetch_add(1, std::memory_order_acq_rel);
  Reported.store(true, std::memory_order_release);
}

// The frames handed to the server minus those it has not played yet.
void ReportHeard() {
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(Stream, &latency, &negative) != 0) return;
  const uint64_t pending = negative != 0 ? 0 : latency * OutputRate / 1000000;
  Publish(WrittenFrames > pending ? WrittenFrames - pending : 0);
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
    if (pa_mainloop_iterate(Loop, 1, nullptr) < 0) break;
    if (pa_stream_get_state(Stream) != PA_STREAM_READY) break;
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
  Reported.store(false);
  // An output taken over mid-music (after a skip ahead) goes on from the renderer's frame.
  WrittenFrames = RenderedDeviceFrames();
  LastHeard = WrittenFrames;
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
  // Filled before it is uncorked, so that the first thing heard is a full buffer.
  Feed();
  pa_operation* uncork = pa_stream_cork(Stream, 0, nullptr, nullptr);
  if (uncork != nullptr) pa_operation_unref(uncork);
  Running.store(true, std::memory_order_release);
  Worker = std::thread(Play);
  return true;
}

void Stop() {
  if (!Running.exchange(false)) return;
  pa_mainloop_wakeup(Loop);
  Worker.join();
  pa_operation* cork = pa_stream_cork(Stream, 1, nullptr, nullptr);
  if (cork != nullptr) pa_operation_unref(cork);
}

void StopAndClose() {
  Stop();
  Close();
}

uint64_t HeardFrame() {
  if (!Reported.load(std::memory_order_acquire)) return LastHeard;
  uint64_t frame = 0;
  int64_t nanos = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint32_t first = Sequence.load(std::memory_order_acquire);
    frame = ReportFrame.load(std::memory_order_relaxed);
    nanos = ReportNanos.load(std::memory_order_relaxed);
    if ((first & 1) == 0 && Sequence.load(std::memory_order_acquire) == first) break;
  }
  int64_t since = NowNanos() - nanos;
  if (since < 0) since = 0;
  if (!Running.load(std::memory_order_acquire)) since = 0;
  if (since > LongestRunOnNanos) since = LongestRunOnNanos;
  uint64_t heard = frame + static_cast<uint64_t>(since) * OutputRate / 1000000000;
  const uint64_t rendered = RenderedDeviceFrames();
  if (heard > rendered) heard = rendered;
  if (heard > LastHeard) LastHeard = heard;
  return LastHeard;
}

uint32_t CountUnderruns() { return Underruns.load(std::memory_order_relaxed); }
}  // namespace

const SoundOutput PulseOutput = {Open, Start, Stop, StopAndClose, HeardFrame, CountUnderruns};
