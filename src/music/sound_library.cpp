#include "music/sound_library.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "base/program_end.h"
#include "base/timing.h"
#include "music/module_renderer.h"
#include "music/sound_output.h"

namespace {
constexpr uint32_t TheMusic = 0x00010001;
// Modules are small; anything larger than this is no module we could play.
constexpr long LargestModule = 64L * 1024 * 1024;

SoundSettings Settings;
SoundFaults Faults;
const SoundOutput* Output = nullptr;
bool Loaded = false;
uint32_t Scaler = 1;
uint32_t UnderrunsOfClosedOutputs = 0;
uint32_t LeadFrames = 0;
uint64_t LatestAsked = 0;  // the position never goes back when the lead shrinks
char Trace[512];

// A real-time output that stops working mid-show (its server killed or restarted, its
// device gone) hands over to the silent output, which runs on from what was heard last;
// meanwhile a thread of its own asks a PulseAudio server to take the music back.
bool StandingIn = false;
uint32_t Losses = 0, Returns = 0;
std::thread Asker;
enum : int { Asking, Answered, Refused };
std::atomic<int> AskResult{Refused};
std::chrono::steady_clock::time_point NextAsk;
// How often a lost server is asked again: it takes the music back within a second.
constexpr auto AskEvery = std::chrono::milliseconds(250);
bool EndStepSet = false;

void AskServer() { AskResult.store(OpenWarmPulseOutput() ? Answered : Refused, std::memory_order_release); }

// Waits for a question under way; a server that answered late is let go.
void StopAsking() {
  if (!Asker.joinable()) return;
  Asker.join();
  if (AskResult.load(std::memory_order_acquire) == Answered) PulseOutput.close();
  AskResult.store(Refused);
}

// The threads that play go before the process does, on every way it ends: EndProgram's
// steps, and exit() (a library's own end) before the static threads are destroyed.
void StopSoundThreads() {
  StopAsking();
  if (Output != nullptr && Output != &SteppedOutput) Output->stop();
}

void StopSoundThreadsAtEnd() {
  if (EndStepSet) return;
  EndStepSet = true;
  AtProgramEnd(StopSoundThreads);
  std::atexit(StopSoundThreads);
}

void StandIn() {
  SoundLoss loss{};
  if (!Output->lost(&loss)) return;
  Output->stop();
  UnderrunsOfClosedOutputs += Output->underruns();
  Output->close();
  ResumeSilentOutputFrom(loss.heardFrame, loss.nanos);
  SilentOutput.open();
  SilentOutput.start();
  Output = &SilentOutput;
  StandingIn = true;
  ++Losses;
  NextAsk = std::chrono::steady_clock::now() + AskEvery;
}

void TryToGoBack() {
  const auto now = std::chrono::steady_clock::now();
  if (!Asker.joinable()) {
    if (now < NextAsk) return;
    NextAsk = now + AskEvery;
    AskResult.store(Asking);
    Asker = std::thread(AskServer);
    return;
  }
  const int result = AskResult.load(std::memory_order_acquire);
  if (result == Asking) return;
  Asker.join();
  AskResult.store(Refused);
  if (result != Answered) return;
  SilentOutput.stop();
  SilentOutput.close();
  if (!PulseOutput.start()) {
    PulseOutput.close();
    SilentOutput.start();
    return;
  }
  Output = &PulseOutput;
  StandingIn = false;
  ++Returns;
}

// On the show's thread, whenever it asks where the music is.
void KeepOutputGoing() {
  if (Output == nullptr || Output == &SteppedOutput) return;
  if (StandingIn) {
    TryToGoBack();
  } else if (Output != &SilentOutput) {
    StandIn();
  }
}

void Record(const char* call) {
  const size_t used = std::strlen(Trace);
  std::snprintf(Trace + used, sizeof Trace - used, "%s%s", used == 0 ? "" : " ", call);
}

bool ReadModuleFile(const char* fileName, std::vector<char>* data) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  ok = ok && size > 0 && size <= LargestModule && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    data->resize(static_cast<size_t>(size));
    ok = std::fread(data->data(), 1, data->size(), file) == data->size();
  }
  std::fclose(file);
  return ok;
}
}  // namespace

void SetSoundSettings(const SoundSettings& settings) { Settings = settings; }
void SetSoundFaults(const SoundFaults& faults) { Faults = faults; }
const char* SoundCallTrace() { return Trace; }
void ClearSoundCallTrace() { Trace[0] = '\0'; }

void ResetSoundLibrary() {
  StopAsking();
  if (Output != nullptr) {
    Output->stop();
    Output->close();
  }
  Output = nullptr;
  FreeRendererModule();
  ResetRenderer();
  Loaded = false;
  Scaler = 1;
  UnderrunsOfClosedOutputs = 0;
  LeadFrames = 0;
  LatestAsked = 0;
  StandingIn = false;
  Losses = 0;
  Returns = 0;
  Settings = SoundSettings{};
  Faults = SoundFaults{};
  SetSteppedLatency(0);
  Trace[0] = '\0';
}

int SoundInit(int32_t device, uint32_t frequency, uint32_t, WindowHandle) {
  Record(device == -1 ? "Init(-1)" : device == -2 ? "Init(-2)" : "Init(?)");
  if (Output != nullptr || frequency != OutputRate) return 0;
  const SoundOutput* chosen = nullptr;
  if (device == -1 && !Faults.initDefault) {
    chosen = Settings.output == SoundOutputKind::Stepped ? &SteppedOutput : &PulseOutput;
  } else if (device == -2 && !Faults.initSilent) {
    chosen = &SilentOutput;
  }
  if (chosen == nullptr) return 0;
  SetSteppedLatency(Settings.steppedLatency);
  ResetRenderer();
  LatestAsked = 0;
  bool opened = chosen->open();
  // A PulseAudio server tells its real latency; without one, SDL looks for the card.
  if (!opened && chosen == &PulseOutput) {
    chosen = &SpeakerOutput;
    opened = chosen->open();
  }
  if (!opened) return 0;
  Output = chosen;
  Scaler = 1;
  StandingIn = false;
  StopSoundThreadsAtEnd();
  return 1;
}

int SoundStart() {
  Record("Start");
  if (Faults.start || Output == nullptr) return 0;
  return Output->start() ? 1 : 0;
}

uint32_t SoundLoadMusic(int fromMemory, const char* fileName, uint64_t offset, uint32_t length, uint32_t) {
  Record("LoadMusic");
  if (Faults.loadMusic || Output == nullptr || Loaded || fromMemory != 0 || offset != 0 || length != 0) return 0;
  std::vector<char> data;
  if (fileName == nullptr || !ReadModuleFile(fileName, &data)) return 0;
  if (!LoadRendererModule(data.data(), data.size())) return 0;
  Loaded = true;
  return TheMusic;
}

int SoundProbeModule(const void* data, size_t size) {
  if (Loaded || size > static_cast<size_t>(LargestModule)) return 0;
  const bool readable = LoadRendererModule(data, size);
  FreeRendererModule();
  return readable ? 1 : 0;
}

int SoundPlayMusic(uint32_t handle) {
  Record("PlayMusic");
  if (Faults.playMusic || handle != TheMusic || !Loaded) return 0;
  RequestMusicPlay();
  return 1;
}

uint32_t SoundChannelPosition(uint32_t handle) {
  if (handle != TheMusic || Output == nullptr) return 0xFFFFFFFFu;
  KeepOutputGoing();
  // With scaler s the high word steps s times per row: the row's heard fraction counts the steps.
  // The stepped output is virtual time's: what it reports is exactly what is heard, so no lead.
  const uint64_t lead = Output == &SteppedOutput ? 0 : LeadFrames;
  uint64_t asked = Output->heardFrame() + lead;
  if (lead != 0 && asked < LatestAsked) asked = LatestAsked;
  LatestAsked = asked;
  const HeardPosition heard = PositionAtDeviceFrame(asked);
  const uint32_t row = heard.row * Scaler + static_cast<uint32_t>(uint64_t{heard.fine} * Scaler / 256);
  return (heard.order & 0xFFFFu) | (row << 16);
}

void SoundSetPositionLead(uint32_t frames) { LeadFrames = frames; }

void SoundWaitUntilHeard(uint32_t handle, uint32_t longestMs) {
  if (handle != TheMusic || Output == nullptr || Output == &SteppedOutput) return;
  for (uint32_t waited = 0; waited < longestMs && !SoundMusicProgress(handle).started; ++waited) {
    SleepMilliseconds(1);
  }
}

int SoundSetPositionScaler(uint32_t handle, uint32_t scaler) {
  if (handle != TheMusic) return 0;
  Scaler = scaler;
  return 1;
}

int SoundMuteMusic(uint32_t handle, int muted) {
  if (handle != TheMusic || !Loaded || Output != &SteppedOutput) return 0;
  return MuteRendererModule(muted != 0) ? 1 : 0;
}

int SoundMoveToDefaultOutput() {
  Record("MoveToDefault");
  if (Output != &SteppedOutput) return 0;
  Output->stop();
  Output->close();
  Output = nullptr;
  // The renderer keeps its frame count and marks: the new output pulls on from there.
  // The same choice as SoundInit's: PulseAudio, then SDL's card, then silence.
  const SoundOutput* const candidates[3] = {Faults.initDefault ? nullptr : &PulseOutput,
                                            Faults.initDefault ? nullptr : &SpeakerOutput,
                                            Faults.initSilent ? nullptr : &SilentOutput};
  for (const SoundOutput* candidate : candidates) {
    if (candidate == nullptr || !candidate->open()) continue;
    if (!candidate->start()) {
      candidate->close();
      continue;
    }
    Output = candidate;
    StandingIn = false;
    StopSoundThreadsAtEnd();
    return 1;
  }
  return 0;
}

int SoundChannelStop(uint32_t handle) {
  Record("ChannelStop");
  if (handle != TheMusic) return 0;
  RequestMusicStop();
  return 1;
}

int SoundStop() {
  Record("Stop");
  if (Output == nullptr) return 0;
  StopAsking();
  Output->stop();
  return 1;
}

int SoundFree() {
  Record("Free");
  if (Output == nullptr) return 0;
  StopAsking();
  Output->stop();
  // Counted on after the output is gone: the show reports them once it has ended.
  UnderrunsOfClosedOutputs += Output->underruns();
  Output->close();
  Output = nullptr;
  StandingIn = false;
  // The output no longer pulls, so nothing renders from the module any more.
  FreeRendererModule();
  Loaded = false;
  return 1;
}

int64_t SoundHeardMusicFrames(uint32_t handle) {
  if (handle != TheMusic || Output == nullptr) return -1;
  KeepOutputGoing();
  const uint64_t start = MusicStartFrame();
  const uint64_t heard = Output->heardFrame();
  if (start == NotYet || heard < start) return -1;
  return static_cast<int64_t>(heard - start);
}

uint32_t SoundUnderruns() { return UnderrunsOfClosedOutputs + (Output != nullptr ? Output->underruns() : 0); }

MusicProgress SoundMusicProgress(uint32_t handle) {
  MusicProgress progress{false, false, 0, 0};
  if (handle != TheMusic || Output == nullptr) return progress;
  KeepOutputGoing();
  const uint64_t start = MusicStartFrame();
  const uint64_t heard = Output->heardFrame();
  if (start == NotYet || heard < start) return progress;
  progress.started = true;
  progress.heardFrames = heard - start;
  const uint64_t end = MusicEndFrame();
  if (end != NotYet) {
    progress.lengthFrames = end - start;
    progress.ended = heard >= end;
  }
  return progress;
}

SoundOutputChanges SoundOutputChangesSoFar() { return SoundOutputChanges{Losses, Returns}; }

const char* SoundOutputName() {
  if (Output == &PulseOutput) return "pulseaudio";
  if (Output == &SpeakerOutput) return "sdl";
  if (Output == &SilentOutput) return "silent";
  if (Output == &SteppedOutput) return "stepped";
  return "none";
}
