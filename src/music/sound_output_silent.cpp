#include <atomic>
#include <chrono>
#include <thread>

#include "music/module_renderer.h"
#include "music/sound_output.h"

namespace {
// Rendered ahead of the cursor, as a sound card's buffer would be.
constexpr uint64_t LeadFrames = 2048;
constexpr uint32_t PieceFrames = 512;

std::thread Worker;
std::atomic<bool> Running{false};
std::chrono::steady_clock::time_point StartTime;
std::atomic<bool> Started{false};
std::atomic<uint64_t> StoppedAt{0};
// The frame heard at StartTime: the renderer's frame when the output started (more
// than 0 for a run moved here from virtual time, which goes on from where it got
// to), or what a lost output had been heard to play.
uint64_t FirstFrame = 0;
bool Resume = false;
uint64_t ResumeFrame = 0;
int64_t ResumeNanos = 0;

uint64_t ElapsedFrames() {
  const auto elapsed = std::chrono::steady_clock::now() - StartTime;
  const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  return FirstFrame + static_cast<uint64_t>(micros > 0 ? micros : 0) * OutputRate / 1000000;
}

void Play() {
  static int16_t scratch[PieceFrames * 2];
  while (Running.load(std::memory_order_acquire)) {
    const uint64_t wanted = ElapsedFrames() + LeadFrames;
    while (RenderedDeviceFrames() < wanted) RenderDeviceFrames(scratch, PieceFrames);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool Open() {
  FirstFrame = RenderedDeviceFrames();
  Started.store(false);
  return true;
}

bool Start() {
  if (Running.load()) return true;
  FirstFrame = RenderedDeviceFrames();
  StartTime = std::chrono::steady_clock::now();
  if (Resume) {
    FirstFrame = ResumeFrame;
    StartTime = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ResumeNanos));
    Resume = false;
  }
  Started.store(true);
  Running.store(true);
  Worker = std::thread(Play);
  return true;
}

void Stop() {
  Running.store(false);
  if (!Worker.joinable()) return;
  Worker.join();
  StoppedAt.store(ElapsedFrames());
}

void Close() { Stop(); }

uint64_t HeardFrame() {
  if (!Started.load()) return FirstFrame;
  const uint64_t now = Running.load() ? ElapsedFrames() : StoppedAt.load();
  const uint64_t rendered = RenderedDeviceFrames();
  return now < rendered ? now : rendered;
}
uint32_t NoUnderruns() { return 0; }
bool NeverLost(SoundLoss*) { return false; }
}  // namespace

void ResumeSilentOutputFrom(uint64_t heardFrame, int64_t nanos) {
  Resume = true;
  ResumeFrame = heardFrame;
  ResumeNanos = nanos;
}

const SoundOutput SilentOutput = {Open, Start, Stop, Close, HeardFrame, NoUnderruns, NeverLost};
