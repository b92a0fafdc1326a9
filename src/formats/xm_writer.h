#pragma once
// A FastTracker II extended module (version 0x0104) as plain records, and its
// bytes: header, packed patterns, instruments of one 16-bit sample each.
#include <cstdint>
#include <string>
#include <vector>

namespace xm {

constexpr uint8_t KeyOff = 97;
// Notes count from C-0 = 1; C-4 = 49 plays a sample at its own rate.
constexpr uint8_t MiddleC = 49;

struct Cell {
  uint8_t note = 0;        // 0 none, 1..96, KeyOff
  uint8_t instrument = 0;  // 0 none, else 1-based
  uint8_t volume = 0;      // volume column: 0 none, 0x10 + v sets volume v (0..64)
  uint8_t effect = 0;
  uint8_t param = 0;
  bool operator==(const Cell&) const = default;
};

struct Pattern {
  uint16_t rows = 64;
  std::vector<Cell> cells;  // rows x channels, row after row
  bool operator==(const Pattern&) const = default;
};

struct EnvelopePoint {
  uint16_t tick;
  uint8_t value;  // 0..64
};

struct Envelope {
  std::vector<EnvelopePoint> points;  // at most 12, the first at tick 0; none = off
  int sustain = -1;                   // index of the point held until key off, or -1
};

enum class Loop : uint8_t { None = 0, Forward = 1 };

struct Sample {
  std::vector<int16_t> frames;
  Loop loop = Loop::None;
  uint32_t loopStart = 0;   // in frames
  uint32_t loopLength = 0;  // in frames
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relativeNote = 0;  // semitones added to every note played
};

struct Instrument {
  std::string name;
  Sample sample;
  Envelope volume;
  uint16_t fadeout = 0;  // volume lost per tick after key off, in 1/65536 of full
  uint8_t vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;  // sine auto-vibrato
};

struct Module {
  std::string name;
  uint16_t channels = 0;
  uint16_t speed = 6;
  uint16_t bpm = 125;
  std::vector<uint8_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

// The module's bytes. A module the format cannot hold (odd or too many channels,
// a missing pattern, an envelope or loop out of range) ends the program with
// status 1 and a line naming the fault.
std::vector<uint8_t> WriteModule(const Module& module);

}  // namespace xm
