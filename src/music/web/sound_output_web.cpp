// Sound in a browser page, over Web Audio. The page makes the audio context (at
// 44100 Hz, on the click that starts the show: browsers start sound only then) and
// hands it over as Module.vesperAudio. The module renders on the page's own thread,
// whenever the show gives the page its turn (a present, a wait) and from a timer,
// into pieces that are scheduled back to back on the context's timeline, so they
// play without gaps; about two seconds stay queued.
//
// What is heard: the context's output timestamp says which moment of its timeline
// leaves the speaker at which moment of the page's clock (the device's latency
// included), so the device frame heard now is that moment, moved on to now, less
// the moment the first piece was scheduled for. A piece that could not be queued
// in time (the page was held up) starts a little later, and the frames from it on
// are heard that much later: each such slip starts a new anchor.
//
// The desktop's outputs have no place here: the page's context stands where the
// sound server would be (PulseOutput), there is no second card (SpeakerOutput), and
// without a context the silent output keeps time on the page's clock.
#include <emscripten.h>

#include "music/module_renderer.h"
#include "music/sound_output.h"

namespace {
constexpr uint32_t PieceFrames = 2048;
// Two seconds stay queued: a page held up by a busy machine (over 800 ms was seen) must
// not let the context run dry. The pieces past the first 600 ms come a few at a time, so
// that no one turn of the page renders seconds of music (the show's first frames may hold
// the page for half a second before the timer's next turn).
constexpr uint64_t QueuedFrames = OutputRate * 2;
constexpr uint64_t UrgentFrames = OutputRate * 6 / 10;
constexpr int PiecesATurn = 4;

bool Running = false;
bool Started = false;
uint64_t FirstFrame = 0;
uint64_t StoppedAt = 0;
int16_t Piece[PieceFrames * 2];

EM_JS(int, OpenContext, (), {
  const context = Module.vesperAudio;
  if (!context || context.sampleRate !== 44100) return 0;
  Module.vesperSound = {context: context, anchors: [], scheduled: 0, underruns: 0, sources: new Set(), timer: 0};
  return 1;
});

// Device frame first plays a moment from now; the timer tops the queue up between frames.
EM_JS(void, StartContext, (double first), {
  const sound = Module.vesperSound;
  const context = sound.context;
  if (context.state === "suspended") context.resume();
  // Room for the first pieces to be rendered and queued before the first one is due.
  const start = context.currentTime + 0.15;
  sound.anchors = [{frame: first, time: start}];
  sound.scheduled = first;
  sound.timer = setInterval(() => { if (Module._vesper_sound_top_up) Module._vesper_sound_top_up(); }, 10);
});

EM_JS(void, StopContext, (), {
  const sound = Module.vesperSound;
  if (!sound) return;
  const context = sound.context;
  clearInterval(sound.timer);
  for (const source of sound.sources) {
    try { source.stop(); } catch (e) {}
    source.disconnect();
  }
  sound.sources.clear();
  // What the device still holds is music past the stop: it goes, as a corked stream's does.
  if (context.state === "running") context.suspend();
});

EM_JS(void, SchedulePiece, (const int16_t* samples, int frames), {
  const sound = Module.vesperSound;
  const context = sound.context;
  const buffer = context.createBuffer(2, frames, 44100);
  const left = buffer.getChannelData(0);
  const right = buffer.getChannelData(1);
  const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2);
  for (let i = 0; i < frames; i++) {
    left[i] = pcm[2 * i] / 32768;
    right[i] = pcm[2 * i + 1] / 32768;
  }
  const anchor = sound.anchors[sound.anchors.length - 1];
  let when = anchor.time + (sound.scheduled - anchor.frame) / 44100;
  if (when < context.currentTime + 0.003) {
    // Too late for its place: it starts a little later, and so is heard from there on.
    sound.underruns++;
    when = context.currentTime + 0.02;
    sound.anchors.push({frame: sound.scheduled, time: when});
  }
  const source = context.createBufferSource();
  source.buffer = buffer;
  source.connect(context.destination);
  source.onended = () => { sound.sources.delete(source); source.disconnect(); };
  sound.sources.add(source);
  source.start(when);
  sound.scheduled += frames;
});

// The device frame leaving the speaker now (may run past what was scheduled; the
// caller clamps it).
EM_JS(double, DeviceFrameHeard, (), {
  const sound = Module.vesperSound;
  const context = sound.context;
  const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
  let time;
  if (stamp && stamp.performanceTime > 0) {
    time = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
  } else {
    time = context.currentTime - (context.outputLatency || 0) - (context.baseLatency || 0);
  }
  // A stamp that is late to come (a busy machine holds the audio thread up) must not
  // carry the estimate past what the context has rendered so far.
  time = Math.min(time, context.currentTime);
  let anchor = sound.anchors[0];
  for (const later of sound.anchors) if (later.time <= time) anchor = later;
  return anchor.frame + Math.floor((time - anchor.time) * 44100);
});

EM_JS(int, ContextUnderruns, (), { return Module.vesperSound ? Module.vesperSound.underruns : 0; });

uint64_t LatestHeard = 0;

// Never back: a fresh stamp after a stale one may say a little less than was said before.
uint64_t Heard() {
  if (!Started) return FirstFrame;
  if (!Running) return StoppedAt;
  const double device = DeviceFrameHeard();
  const uint64_t rendered = RenderedDeviceFrames();
  uint64_t frame = device <= static_cast<double>(FirstFrame) ? FirstFrame : static_cast<uint64_t>(device);
  if (frame > rendered) frame = rendered;
  if (frame < LatestHeard) frame = LatestHeard;
  LatestHeard = frame;
  return frame;
}

void TopUp() {
  if (!Running) return;
  const uint64_t heard = Heard();
  for (int pieces = 0; RenderedDeviceFrames() < heard + QueuedFrames; ++pieces) {
    if (pieces >= PiecesATurn && RenderedDeviceFrames() >= heard + UrgentFrames) break;
    RenderDeviceFrames(Piece, PieceFrames);
    SchedulePiece(Piece, PieceFrames);
  }
}

bool Open() {
  if (OpenContext() == 0) return false;
  FirstFrame = RenderedDeviceFrames();
  Started = false;
  return true;
}

bool Start() {
  if (Running) return true;
  FirstFrame = RenderedDeviceFrames();
  LatestHeard = FirstFrame;
  StartContext(static_cast<double>(FirstFrame));
  Started = true;
  Running = true;
  TopUp();
  return true;
}

void Stop() {
  if (!Running) return;
  StoppedAt = Heard();
  Running = false;
  StopContext();
}

uint32_t Underruns() { return static_cast<uint32_t>(ContextUnderruns()); }

bool Refuse() { return false; }
bool Yes() { return true; }
void Nothing() {}
uint64_t NoFrame() { return 0; }
uint32_t NoUnderruns() { return 0; }

// The silent output: the page's clock moves the music on, rendered when it is asked about.
double SilentStart = 0;
bool SilentRunning = false;
uint64_t SilentFirst = 0;
uint64_t SilentStopped = 0;

uint64_t SilentElapsed() {
  return SilentFirst + static_cast<uint64_t>((emscripten_get_now() - SilentStart) * OutputRate / 1000);
}

bool SilentOpen() {
  SilentFirst = RenderedDeviceFrames();
  SilentRunning = false;
  SilentStopped = SilentFirst;
  return true;
}

bool SilentStartNow() {
  SilentFirst = RenderedDeviceFrames();
  SilentStart = emscripten_get_now();
  SilentRunning = true;
  return true;
}

void SilentStop() {
  if (!SilentRunning) return;
  SilentStopped = SilentElapsed();
  SilentRunning = false;
}

uint64_t SilentHeard() {
  if (!SilentRunning) return SilentStopped;
  const uint64_t now = SilentElapsed();
  while (RenderedDeviceFrames() < now + PieceFrames) RenderDeviceFrames(Piece, PieceFrames);
  return now;
}
// The page's audio context does not go away as a sound server does: nothing stands in.
bool NeverLost(SoundLoss*) { return false; }
}  // namespace

// Called by the page's timer while the show waits.
extern "C" EMSCRIPTEN_KEEPALIVE void vesper_sound_top_up() { TopUp(); }

const SoundOutput PulseOutput = {Open, Start, Stop, Stop, Heard, Underruns, NeverLost};
const SoundOutput SpeakerOutput = {Refuse, Yes, Nothing, Nothing, NoFrame, NoUnderruns, NeverLost};
const SoundOutput SilentOutput = {SilentOpen, SilentStartNow, SilentStop, SilentStop, SilentHeard, NoUnderruns, NeverLost};

// No output of the page is ever lost, so no server is asked back and no silent output
// stands in for one.
bool OpenWarmPulseOutput() { return false; }
void ResumeSilentOutputFrom(uint64_t, int64_t) {}
