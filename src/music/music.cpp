#include "music/music.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/message.h"
#include "base/program_end.h"
#include "base/timing.h"
#include "music/module_renderer.h"
#include "music/music_settings.h"
#include "music/output_stand_in.h"
#include "music/sound_output.h"

namespace {
// Modules are small; anything larger than this is no module we could play.
constexpr long LargestModule = 64L * 1024 * 1024;

MusicSettings Settings;
MusicFaults Faults;
const SoundOutput* Output = nullptr;
uint32_t Loads = 0;    // modules loaded so far: each load's number is its handle
uint32_t Current = 0;  // the handle of the module loaded now; 0 when none is
uint32_t Scaler = 1;
uint32_t UnderrunsOfClosedOutputs = 0;
uint32_t LeadFrames = 0;
uint32_t LeadMs = 0;
uint64_t LatestAsked = 0;  // the position never goes back when the lead shrinks
MusicOutputChanges Told{0, 0};
bool EndStepSet = false;

bool Ours(uint32_t handle) { return handle != 0 && handle == Current; }

// The threads that play go before the process does, on every way it ends: EndProgram's
// steps, and exit() (a library's own end) before the static threads are destroyed.
void StopSoundThreads() {
  StopAskingServer();
  if (Output != nullptr && Output != &SteppedOutput) Output->stop();
}

void StopSoundThreadsAtEnd() {
  if (EndStepSet) return;
  EndStepSet = true;
  AtProgramEnd(StopSoundThreads);
  std::atexit(StopSoundThreads);
}

// The output the settings choose (a PulseAudio server, which tells its real latency,
// else the sound card through SDL), or the silent one.
bool OpenOutput(bool silent) {
  if (Output != nullptr) return false;
  const SoundOutput* chosen = nullptr;
  if (!silent && !Faults.openDefault) {
    chosen = Settings.output == MusicOutputChoice::Stepped ? &SteppedOutput : &PulseOutput;
  } else if (silent && !Faults.openSilent) {
    chosen = &SilentOutput;
  }
  if (chosen == nullptr) return false;
  SetSteppedLatency(Settings.steppedLatency);
  ResetRenderer();
  LatestAsked = 0;
  bool opened = chosen->open();
  if (!opened && chosen == &PulseOutput) {
    chosen = &SpeakerOutput;
    opened = chosen->open();
  }
  if (!opened) return false;
  Output = chosen;
  Scaler = 1;
  EndStandIn();
  StopSoundThreadsAtEnd();
  return true;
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

// Reads the whole file into memory: the handle of the loaded module, 0 when the file
// cannot be read or is no module.
uint32_t LoadModule(const char* fileName) {
  if (Faults.load || Output == nullptr || Current != 0 || fileName == nullptr) return 0;
  std::vector<char> data;
  if (!ReadModuleFile(fileName, &data) || !LoadRendererModule(data.data(), data.size())) return 0;
  Current = ++Loads;
  return Current;
}

// Asked whenever the show wants to know where the music is: an output that stopped
// working is replaced.
void KeepPlaying() { Output = KeepOutputGoing(Output, &UnderrunsOfClosedOutputs); }

// One line each time the sound output goes away or a sound server takes the music back.
void TellOutputChanges() {
  const MusicOutputChanges now = StandInChangesSoFar();
  if (now.lost != Told.lost) {
    std::fputs("vesper: the sound output stopped working; the music plays on without sound and goes back to a "
               "sound server as soon as one answers\n",
               stderr);
  }
  if (now.cameBack != Told.cameBack) std::fputs("vesper: a sound server answers again; the music plays on there\n", stderr);
  Told = now;
}

// The music's first frame is heard within the position's lead from now.
bool MusicDueWithinLead() {
  KeepPlaying();
  if (Output == nullptr) return true;
  const uint64_t start = MusicStartFrame();
  return start != NotYet && Output->heardFrame() + LeadFrames >= start;
}

// Frames of the music heard so far; -1 before it is heard.
int64_t HeardMusicFrames(uint32_t handle) {
  if (!Ours(handle) || Output == nullptr) return -1;
  KeepPlaying();
  const uint64_t start = MusicStartFrame();
  const uint64_t heard = Output->heardFrame();
  if (start == NotYet || heard < start) return -1;
  return static_cast<int64_t>(heard - start);
}
}  // namespace

void SetMusicSettings(const MusicSettings& settings) { Settings = settings; }
void SetMusicFaults(const MusicFaults& faults) { Faults = faults; }

// The failure texts are the ones users of the show have always read: they keep their
// words whatever the steps are called here.
uint32_t MusicOpen(const char* fileName, WindowHandle) {
  if (!OpenOutput(false)) {
    if (!OpenOutput(true)) FailPlatform(nullptr, "Error in BASS_Init");
    std::fputs("vesper: no sound device found; the show plays without sound\n", stderr);
  }
  if (Faults.start || !Output->start()) FailPlatform(nullptr, "Error in BASS_Start");
  const uint32_t handle = LoadModule(fileName);
  if (handle == 0) FailPlatform(nullptr, "Error in BASS_StreamCreateFile");
  return handle;
}

uint32_t MusicOpenOrFail(const char* fileName, MusicOpenStep* failed) {
  uint32_t handle = 0;
  if (!OpenOutput(false)) {
    *failed = MusicOpenStep::Output;
  } else if (Faults.start || !Output->start()) {
    *failed = MusicOpenStep::Start;
  } else if ((handle = LoadModule(fileName)) == 0) {
    *failed = MusicOpenStep::Load;
  }
  return handle;
}

void MusicPlay(uint32_t handle) {
  if (Faults.play || !Ours(handle)) {
    ShowMessage(nullptr, "Error in BASS_MusicPlay", nullptr, MessageIcon::None);
    return;
  }
  RequestMusicPlay();
  // The device holds a buffer of sound ahead: the first scene starts once the music
  // reaches the ear (less the lead, the time a frame drawn now takes to show), not while
  // the silence queued before it still plays; at most three seconds by the clock, as a
  // page keeps two seconds queued. The stepped output hears nothing until time moves on.
  if (Output == nullptr || Output == &SteppedOutput) return;
  const int64_t giveUp = MonotonicNanos() + 3000000000;
  while (!MusicDueWithinLead() && MonotonicNanos() < giveUp) SleepMilliseconds(1);
}

namespace {
// The device frame a read of the position asks for now: the one heard plus the lead, never
// before an earlier read's. The stepped output is virtual time's: what it reports is
// exactly what is heard, so no lead.
uint64_t AskedFrame() {
  const uint64_t lead = Output == &SteppedOutput ? 0 : LeadFrames;
  const uint64_t asked = Output->heardFrame() + lead;
  return lead != 0 && asked < LatestAsked ? LatestAsked : asked;
}

int64_t NanosIntoMusic(uint64_t frame, uint64_t musicStart) {
  return static_cast<int64_t>((frame - musicStart) * 1000000000 / OutputRate);
}
}  // namespace

uint32_t MusicPosition(uint32_t handle) {
  if (!Ours(handle) || Output == nullptr) return 0xFFFFFFFFu;
  KeepPlaying();
  const uint64_t asked = AskedFrame();
  LatestAsked = asked;
  const HeardPosition heard = PositionAtDeviceFrame(asked);
  // With scaler s the high word steps s times per row: the row's heard fraction counts the steps.
  const uint32_t row = heard.row * Scaler + static_cast<uint32_t>(uint64_t{heard.fine} * Scaler / 256);
  TellOutputChanges();
  return (heard.order & 0xFFFFu) | (row << 16);
}

int64_t MusicClockNanos(uint32_t handle) {
  if (!Ours(handle) || Output == nullptr) return -1;
  KeepPlaying();
  const uint64_t asked = AskedFrame();
  const uint64_t start = MusicStartFrame(), end = MusicEndFrame();
  if (start == NotYet || asked < start || (end != NotYet && asked >= end)) return -1;
  return NanosIntoMusic(asked, start);
}

void MusicHoldPositionFrom(uint32_t handle, int64_t nanos) {
  if (!Ours(handle) || Output == nullptr || nanos < 0) return;
  const uint64_t start = MusicStartFrame();
  if (start == NotYet) return;
  // The first device frame at or after that time: the clock's nanoseconds were rounded down.
  const uint64_t frame = start + (static_cast<uint64_t>(nanos) * OutputRate + 999999999) / 1000000000;
  if (frame > LatestAsked) LatestAsked = frame;
}

int64_t MusicOrderStartNanos(uint32_t handle, uint32_t order) {
  if (!Ours(handle)) return -1;
  const uint64_t start = MusicStartFrame(), entered = OrderStartFrame(order);
  if (start == NotYet || entered == NotYet || entered < start) return -1;
  return NanosIntoMusic(entered, start);
}

void MusicSetPositionLead(uint32_t ms) {
  LeadMs = ms;
  LeadFrames = ms * OutputRate / 1000;
}

uint32_t MusicPositionLead() { return LeadMs; }

void MusicSetPositionScaler(uint32_t handle, uint32_t scaler) {
  if (Ours(handle)) Scaler = scaler;
}

void MusicSetQuiet(uint32_t handle, bool quiet) {
  if (Ours(handle) && Output == &SteppedOutput) MuteRendererModule(quiet);
}

void MusicMoveToDefaultOutput(uint32_t, WindowHandle window) {
  if (Output != &SteppedOutput) FailPlatform(window, "Error in BASS_Init");
  Output->stop();
  Output->close();
  Output = nullptr;
  // The renderer keeps its frame count and marks: the new output pulls on from there.
  // The same choice as MusicOpen's: PulseAudio, then SDL's card, then silence.
  const SoundOutput* const candidates[3] = {Faults.openDefault ? nullptr : &PulseOutput,
                                            Faults.openDefault ? nullptr : &SpeakerOutput,
                                            Faults.openSilent ? nullptr : &SilentOutput};
  for (const SoundOutput* candidate : candidates) {
    if (candidate == nullptr || !candidate->open()) continue;
    if (!candidate->start()) {
      candidate->close();
      continue;
    }
    Output = candidate;
    EndStandIn();
    StopSoundThreadsAtEnd();
    return;
  }
  FailPlatform(window, "Error in BASS_Init");
}

int64_t MusicHeardMs(uint32_t handle) {
  const int64_t frames = HeardMusicFrames(handle);
  TellOutputChanges();
  return frames < 0 ? -1 : frames * 1000 / OutputRate;
}

MusicProgress MusicProgressSoFar(uint32_t handle) {
  MusicProgress progress{false, false, 0, 0};
  const int64_t heard = HeardMusicFrames(handle);
  if (heard < 0) return progress;
  progress.started = true;
  progress.heardFrames = static_cast<uint64_t>(heard);
  const uint64_t end = MusicEndFrame();
  if (end != NotYet) {
    progress.lengthFrames = end - MusicStartFrame();
    progress.ended = progress.heardFrames >= progress.lengthFrames;
  }
  return progress;
}

uint32_t MusicUnderruns() { return UnderrunsOfClosedOutputs + (Output != nullptr ? Output->underruns() : 0); }

MusicOutputChanges MusicOutputChangesSoFar() { return StandInChangesSoFar(); }

const char* MusicOutputName() {
  if (Output == &PulseOutput) return "pulseaudio";
  if (Output == &SpeakerOutput) return "sdl";
  if (Output == &SilentOutput) return "silent";
  if (Output == &SteppedOutput) return "stepped";
  return "none";
}

void MusicStop(uint32_t handle) {
  if (Ours(handle)) RequestMusicStop();
  if (Output == nullptr) return;
  StopAskingServer();
  Output->stop();
  // Counted on after the output is gone: the show reports them once it has ended.
  UnderrunsOfClosedOutputs += Output->underruns();
  Output->close();
  Output = nullptr;
  EndStandIn();
  // The output no longer pulls, so nothing renders from the module any more.
  FreeRendererModule();
  Current = 0;
}

bool MusicIsPlayable(const void* data, size_t size) {
  if (Current != 0 || size > static_cast<size_t>(LargestModule)) return false;
  const bool readable = LoadRendererModule(data, size);
  FreeRendererModule();
  return readable;
}

void ResetMusic() {
  ResetStandIn();
  if (Output != nullptr) {
    Output->stop();
    Output->close();
  }
  Output = nullptr;
  FreeRendererModule();
  ResetRenderer();
  Loads = 0;
  Current = 0;
  Scaler = 1;
  UnderrunsOfClosedOutputs = 0;
  LeadFrames = 0;
  LeadMs = 0;
  LatestAsked = 0;
  Told = MusicOutputChanges{0, 0};
  Settings = MusicSettings{};
  Faults = MusicFaults{};
  SetSteppedLatency(0);
}
