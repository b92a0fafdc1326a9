/*
 * Polls for a lost output and swaps it without making the caller wait for a server. Each call to
 * KeepOutputGoing takes at most one step: detect the loss, launch a question on the Asker thread,
 * or collect its answer. AskResult carries that answer between threads; the remaining state is
 * plain and unlocked, so these functions belong on one thread.
 */
#include "music/output_stand_in.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
bool StandingIn = false;
uint32_t Losses = 0, Returns = 0;
std::thread Asker;
enum : int { Asking, Answered, Refused };
std::atomic<int> AskResult{Refused};
std::chrono::steady_clock::time_point NextAsk;
// How often a lost server is asked again: it takes the music back within a second.
constexpr auto AskEvery = std::chrono::milliseconds(100);

void AskServer() { AskResult.store(OpenWarmPulseOutput() ? Answered : Refused, std::memory_order_release); }

const SoundOutput* StandIn(const SoundOutput* output, uint32_t* closedUnderruns) {
  SoundLoss loss{};
  if (!output->lost(&loss)) return output;
  output->stop();
  *closedUnderruns += output->underruns();
  output->close();
  ResumeSilentOutputFrom(loss.heardFrame, loss.nanos);
  SilentOutput.open();
  SilentOutput.start();
  StandingIn = true;
  ++Losses;
  NextAsk = std::chrono::steady_clock::now() + AskEvery;
  return &SilentOutput;
}

// A joinable Asker marks a question not yet collected, so two never overlap. NextAsk counts from a
// question's start: after one refused at 250 ms, the next call may ask again immediately.
const SoundOutput* TryToGoBack() {
  const auto now = std::chrono::steady_clock::now();
  if (!Asker.joinable()) {
    if (now < NextAsk) return &SilentOutput;
    NextAsk = now + AskEvery;
    AskResult.store(Asking);
    Asker = std::thread(AskServer);
    return &SilentOutput;
  }
  const int result = AskResult.load(std::memory_order_acquire);
  if (result == Asking) return &SilentOutput;
  // The result is already stored, so this join waits only for the thread to finish.
  Asker.join();
  AskResult.store(Refused);
  if (result != Answered) return &SilentOutput;
  SilentOutput.stop();
  SilentOutput.close();
  if (!PulseOutput.start()) {
    PulseOutput.close();
    SilentOutput.start();
    return &SilentOutput;
  }
  StandingIn = false;
  ++Returns;
  return &PulseOutput;
}
}  // namespace

const SoundOutput* KeepOutputGoing(const SoundOutput* output, uint32_t* closedUnderruns) {
  if (output == nullptr || output == &SteppedOutput) return output;
  if (StandingIn) return TryToGoBack();
  if (output == &SilentOutput) return output;
  return StandIn(output, closedUnderruns);
}

void StopAskingServer() {
  if (!Asker.joinable()) return;
  Asker.join();
  // Answered means PulseOutput was opened but never adopted, so no caller holds it to close.
  if (AskResult.load(std::memory_order_acquire) == Answered) PulseOutput.close();
  AskResult.store(Refused);
}

void EndStandIn() { StandingIn = false; }

void ResetStandIn() {
  StopAskingServer();
  StandingIn = false;
  Losses = 0;
  Returns = 0;
}

MusicOutputChanges StandInChangesSoFar() { return MusicOutputChanges{Losses, Returns}; }
