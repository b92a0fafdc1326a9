#include "instruments.h"

#include <cmath>
#include <functional>

#include "synth.h"

namespace {

using synth::DecayFactor;
using synth::Exp;
using synth::Noise;
using synth::OnePole;
using synth::OnePoleCoefficient;
using synth::Sine;

// Relative note 12 plays a sample at 16726 Hz for C-4, 24 at 33452 Hz, 36 at 66904 Hz.
// A waveform whose cycle is 64, 128 or 256 frames is then a C at C-4.
constexpr double Rate12 = 16726.0;
constexpr double Rate24 = 33452.0;
constexpr double Peak = 0.9;

size_t Frames(double seconds, double rate) { return static_cast<size_t>(seconds * rate); }

// Ends a one-shot sound with a short linear fade, so that its last frame is silent.
void FadeTail(std::vector<double>& wave, size_t frames) {
  if (frames > wave.size()) frames = wave.size();
  for (size_t i = 0; i < frames; ++i) {
    wave[wave.size() - frames + i] *= static_cast<double>(frames - i - 1) / static_cast<double>(frames);
  }
}

// Warmth without hard clipping: a gentle curve that stays odd and below 1 / drive.
double Saturate(double value, double drive) { return value * drive / (1.0 + drive * std::fabs(value)); }

// A loop of length frames in which voice v makes cycles[v] whole cycles; partial h
// of voice v has the amplitude weight(h, v). Every partial completes whole cycles,
// so the loop joins without a seam.
std::vector<double> PeriodicLoop(uint32_t length, const std::vector<uint32_t>& cycles, uint32_t partials,
                                 const std::function<double(uint32_t, size_t)>& weight) {
  const std::vector<double> table = synth::SineTable(length);
  std::vector<double> wave(length, 0.0);
  for (size_t v = 0; v < cycles.size(); ++v) {
    for (uint32_t h = 1; h <= partials; ++h) {
      const uint64_t step = static_cast<uint64_t>(h) * cycles[v];
      if (step * 2 >= length) break;  // at or above half the loop's frames would alias
      const double amplitude = weight(h, v);
      for (uint32_t n = 0; n < length; ++n) wave[n] += amplitude * table[(step * n) % length];
    }
  }
  return wave;
}

xm::Envelope OneShotEnvelope() { return xm::Envelope{{{0, 64}, {1, 64}}, -1}; }
xm::Envelope HeldEnvelope() { return xm::Envelope{{{0, 64}, {1, 64}}, 1}; }

xm::Instrument OneShot(const char* name, std::vector<double> wave, int8_t relativeNote, uint8_t panning) {
  FadeTail(wave, 64);
  xm::Instrument instrument;
  instrument.name = name;
  instrument.sample.frames = synth::ToPcm16(wave, Peak);
  instrument.sample.relativeNote = relativeNote;
  instrument.sample.panning = panning;
  instrument.volume = OneShotEnvelope();
  instrument.fadeout = 4096;
  return instrument;
}

xm::Instrument Looped(const char* name, const std::vector<double>& wave, uint32_t loopStart, int8_t relativeNote,
                      uint8_t panning, xm::Envelope envelope, uint16_t fadeout) {
  xm::Instrument instrument;
  instrument.name = name;
  instrument.sample.frames = synth::ToPcm16(wave, Peak);
  instrument.sample.loop = xm::Loop::Forward;
  instrument.sample.loopStart = loopStart;
  instrument.sample.loopLength = static_cast<uint32_t>(wave.size()) - loopStart;
  instrument.sample.relativeNote = relativeNote;
  instrument.sample.panning = panning;
  instrument.volume = std::move(envelope);
  instrument.fadeout = fadeout;
  return instrument;
}

// A sine falling from 174 Hz to 44 Hz under a fast decay, with a noise click on top.
std::vector<double> KickWave() {
  std::vector<double> wave(Frames(0.42, Rate12));
  Noise noise{0x2545F491u};
  const double bodyDecay = DecayFactor(0.20, Rate12), pitchDecay = DecayFactor(0.03, Rate12);
  const double clickDecay = DecayFactor(0.004, Rate12);
  double phase = 0, body = 1, pitch = 1, click = 1;
  for (size_t n = 0; n < wave.size(); ++n) {
    phase += (44.0 + 130.0 * pitch) / Rate12;
    const double attack = n < 24 ? static_cast<double>(n) / 24.0 : 1.0;
    wave[n] = Saturate(attack * body * Sine(phase) + 0.25 * click * noise.Next(), 1.6);
    body *= bodyDecay;
    pitch *= pitchDecay;
    click *= clickDecay;
  }
  return wave;
}

// A short falling tone under a longer burst of band-limited noise.
std::vector<double> SnareWave() {
  std::vector<double> wave(Frames(0.32, Rate24));
  Noise noise{0x9E3779B9u};
  OnePole low{OnePoleCoefficient(9000, Rate24)}, high{OnePoleCoefficient(1200, Rate24)};
  const double toneDecay = DecayFactor(0.05, Rate24), pitchDecay = DecayFactor(0.02, Rate24);
  const double noiseDecay = DecayFactor(0.10, Rate24);
  double phase = 0, overtone = 0, tone = 1, pitch = 1, hiss = 1;
  for (size_t n = 0; n < wave.size(); ++n) {
    phase += (180.0 + 60.0 * pitch) / Rate24;
    overtone += 330.0 / Rate24;
    const double attack = n < 16 ? static_cast<double>(n) / 16.0 : 1.0;
    const double filtered = high.High(low.Low(noise.Next()));
    wave[n] = attack * (0.5 * tone * (Sine(phase) + 0.4 * Sine(overtone)) + 0.9 * hiss * filtered);
    tone *= toneDecay;
    pitch *= pitchDecay;
    hiss *= noiseDecay;
  }
  return wave;
}

// High-passed noise with a few inharmonic sines for a metallic ring.
std::vector<double> CymbalWave(double seconds, double cutoff, double fastDecay, double slowDecay, uint32_t seed) {
  static const double Partials[] = {2490.0, 3310.0, 4160.0, 5370.0, 6020.0, 7440.0};
  std::vector<double> wave(Frames(seconds, Rate24));
  Noise noise{seed};
  OnePole first{OnePoleCoefficient(cutoff, Rate24)}, second{OnePoleCoefficient(cutoff, Rate24)};
  const double fast = DecayFactor(fastDecay, Rate24), slow = DecayFactor(slowDecay, Rate24);
  double fastLevel = 0.75, slowLevel = 0.25;
  double phases[6] = {};
  for (size_t n = 0; n < wave.size(); ++n) {
    double metal = 0;
    for (int p = 0; p < 6; ++p) {
      phases[p] += Partials[p] / Rate24;
      metal += Sine(phases[p]);
    }
    const double attack = n < 40 ? static_cast<double>(n) / 40.0 : 1.0;
    const double hiss = second.High(first.High(noise.Next()));
    wave[n] = attack * (fastLevel + slowLevel) * (0.9 * hiss + 0.05 * metal);
    fastLevel *= fast;
    slowLevel *= slow;
  }
  return wave;
}

// A deep falling sine and a rumble of low-passed noise: the big hits of the intro.
std::vector<double> BoomWave() {
  std::vector<double> wave(Frames(2.6, Rate12));
  Noise noise{0x7F4A7C15u};
  OnePole rumble{OnePoleCoefficient(300, Rate12)}, rumble2{OnePoleCoefficient(300, Rate12)};
  const double bodyDecay = DecayFactor(1.0, Rate12), pitchDecay = DecayFactor(0.25, Rate12);
  const double noiseDecay = DecayFactor(0.5, Rate12);
  double phase = 0, body = 1, pitch = 1, hiss = 1;
  for (size_t n = 0; n < wave.size(); ++n) {
    phase += (36.0 + 50.0 * pitch) / Rate12;
    const double attack = n < 40 ? static_cast<double>(n) / 40.0 : 1.0;
    const double tone = Sine(phase) + 0.2 * Sine(2.0 * phase);
    wave[n] = Saturate(attack * (body * tone + 2.5 * hiss * rumble2.Low(rumble.Low(noise.Next()))), 1.4);
    body *= bodyDecay;
    pitch *= pitchDecay;
    hiss *= noiseDecay;
  }
  FadeTail(wave, 2000);
  return wave;
}

// A plucked saw whose brightness dies away over 48 cycles; the last cycle loops.
std::vector<double> BassWave() {
  constexpr uint32_t Cycle = 256, Evolving = 48, Partials = 48;
  const std::vector<double> table = synth::SineTable(Cycle);
  std::vector<double> wave((Evolving + 1) * Cycle);
  const double fall = Exp(-1.0 / (8.0 * Cycle));
  double bright = 1.0;
  for (size_t n = 0; n < wave.size(); ++n) {
    const double corner = 2.5 + 20.0 * bright;
    double value = 0.6 * table[n % Cycle];  // a sub sine under the saw
    for (uint32_t h = 1; h <= Partials; ++h) {
      const double ratio = static_cast<double>(h) / corner;
      value += table[(h * n) % Cycle] / (static_cast<double>(h) * (1.0 + ratio * ratio * ratio * ratio));
    }
    wave[n] = value;
    if (n < Evolving * Cycle) bright *= fall;  // the looped cycle keeps one timbre
  }
  return wave;
}

// Bell partials that fade faster the higher they are; the last cycle loops.
std::vector<double> BellWave() {
  constexpr uint32_t Cycle = 64, Evolving = 192;
  static const uint32_t Partials[] = {1, 2, 3, 4, 5, 7, 9};
  static const double Levels[] = {1.0, 0.5, 0.45, 0.25, 0.3, 0.15, 0.1};
  const std::vector<double> table = synth::SineTable(Cycle);
  std::vector<double> wave((Evolving + 1) * Cycle);
  double levels[7];
  double falls[7];
  for (int p = 0; p < 7; ++p) {
    levels[p] = Levels[p];
    falls[p] = Exp(-static_cast<double>(Partials[p] * Partials[p]) / (400.0 * Cycle));
  }
  for (size_t n = 0; n < wave.size(); ++n) {
    double value = 0;
    for (int p = 0; p < 7; ++p) value += levels[p] * table[(Partials[p] * n) % Cycle];
    const double attack = n < 24 ? static_cast<double>(n) / 24.0 : 1.0;
    wave[n] = attack * value;
    if (n < Evolving * Cycle) {
      for (int p = 0; p < 7; ++p) levels[p] *= falls[p];
    }
  }
  return wave;
}

std::vector<double> NoiseLoop() {
  std::vector<double> wave(16384);
  Noise noise{0x85EBCA6Bu};
  OnePole low{OnePoleCoefficient(6000, Rate24)}, high{OnePoleCoefficient(200, Rate24)};
  for (double& value : wave) value = high.High(low.Low(noise.Next()));
  return wave;
}

}  // namespace

std::vector<xm::Instrument> MakeInstruments() {
  std::vector<xm::Instrument> instruments;
  instruments.push_back(OneShot("kick", KickWave(), 12, 128));
  instruments.push_back(OneShot("snare", SnareWave(), 24, 120));
  instruments.push_back(OneShot("closed hat", CymbalWave(0.09, 6000, 0.025, 0.025, 0x68E31DA4u), 24, 160));
  instruments.push_back(OneShot("open hat", CymbalWave(0.45, 6000, 0.12, 0.25, 0xB5297A4Du), 24, 160));
  instruments.push_back(OneShot("crash", CymbalWave(1.6, 3000, 0.35, 1.0, 0x1B56C4E9u), 24, 100));
  instruments.push_back(OneShot("boom", BoomWave(), 12, 128));

  xm::Instrument bass = Looped("bass", BassWave(), 48 * 256, 36, 128, {{{0, 64}, {4, 56}, {20, 44}}, 2}, 3000);
  instruments.push_back(bass);

  // Three slightly detuned saws, soft at the top: 128, 129 and 127 cycles in the loop.
  const std::vector<double> pad = PeriodicLoop(16384, {128, 129, 127}, 24, [](uint32_t h, size_t v) {
    const double ratio = static_cast<double>(h) / 5.0;
    return (v == 0 ? 1.0 : 0.8) / (static_cast<double>(h) * (1.0 + ratio * ratio));
  });
  instruments.push_back(Looped("pad", pad, 0, 24, 128, {{{0, 0}, {16, 60}, {48, 52}}, 2}, 380));

  // Two quarter-duty pulses a few cents apart.
  const std::vector<double> lead = PeriodicLoop(8192, {128, 129}, 30, [](uint32_t h, size_t) {
    const double ratio = static_cast<double>(h) / 14.0;
    return Sine(static_cast<double>(h) * 0.125) / (static_cast<double>(h) * (1.0 + ratio * ratio));
  });
  xm::Instrument leadInstrument = Looped("lead", lead, 0, 12, 112, {{{0, 52}, {3, 64}, {14, 48}}, 2}, 1200);
  leadInstrument.vibratoSweep = 64;
  leadInstrument.vibratoDepth = 3;
  leadInstrument.vibratoRate = 10;
  instruments.push_back(leadInstrument);

  // A soft square with an octave sine: the arpeggios.
  const std::vector<double> pluck = PeriodicLoop(64, {1}, 15, [](uint32_t h, size_t) {
    if (h == 2) return 0.3;
    return h % 2 == 1 ? 1.0 / static_cast<double>(h) : 0.0;
  });
  instruments.push_back(Looped("pluck", pluck, 0, 12, 88, {{{0, 64}, {3, 44}, {12, 18}, {30, 0}}, -1}, 4096));

  instruments.push_back(
      Looped("bell", BellWave(), 192 * 64, 12, 150, {{{0, 64}, {20, 40}, {80, 16}, {160, 0}}, -1}, 2048));

  // Chords in just intonation: 10:12:15:20 is minor, 4:5:6:8 major, each root a 64-frame cycle.
  const auto stabWeight = [](double corner, const std::vector<uint32_t>& cycles) {
    return [corner, cycles](uint32_t h, size_t v) {
      const double ratio = static_cast<double>(h * cycles[v]) / corner;
      return 1.0 / (static_cast<double>(h) * (1.0 + ratio * ratio));
    };
  };
  const xm::Envelope stabEnvelope{{{0, 64}, {6, 44}, {24, 16}, {48, 0}}, -1};
  const std::vector<uint32_t> minor = {10, 12, 15, 20}, major = {4, 5, 6, 8};
  instruments.push_back(
      Looped("minor stab", PeriodicLoop(640, minor, 32, stabWeight(70.0, minor)), 0, 12, 128, stabEnvelope, 4096));
  instruments.push_back(
      Looped("major stab", PeriodicLoop(256, major, 32, stabWeight(28.0, major)), 0, 12, 128, stabEnvelope, 4096));

  instruments.push_back(Looped("riser", NoiseLoop(), 0, 24, 128, HeldEnvelope(), 800));
  const std::vector<double> sine = PeriodicLoop(64, {1}, 1, [](uint32_t, size_t) { return 1.0; });
  instruments.push_back(Looped("sine", sine, 0, 12, 128, HeldEnvelope(), 1500));
  return instruments;
}
