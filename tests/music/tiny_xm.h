#pragma once
// Writes small XM modules for tests: patterns of chosen lengths, an order list,
// speed and BPM, and one instrument with a looped square wave so that notes sound.
// Written apart from make-content's XM writer, so that each checks the other.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/little_endian.h"

namespace tinyxm {

struct Cell {
  uint16_t row;
  uint8_t channel, note, instrument, volume, effect, param;
};

struct Pattern {
  uint16_t rows;
  std::vector<Cell> cells;
};

struct Song {
  std::vector<uint8_t> orders;
  std::vector<Pattern> patterns;
  uint16_t speed = 6;
  uint16_t bpm = 125;
  uint16_t channels = 2;
};

inline void PutText(std::vector<uint8_t>& out, const char* text, size_t width) {
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < width; ++i) PutLe8(out, i < length ? static_cast<uint8_t>(text[i]) : 0);
}
inline void PutZeros(std::vector<uint8_t>& out, size_t count) { out.insert(out.end(), count, 0); }

inline std::vector<uint8_t> PackPattern(const Song& song, const Pattern& pattern) {
  std::vector<uint8_t> data;
  for (uint16_t row = 0; row < pattern.rows; ++row) {
    for (uint8_t channel = 0; channel < song.channels; ++channel) {
      const Cell* found = nullptr;
      for (const Cell& cell : pattern.cells) {
        if (cell.row == row && cell.channel == channel) found = &cell;
      }
      if (found == nullptr) {
        PutLe8(data, 0x80);
        continue;
      }
      const uint8_t fields[5] = {found->note, found->instrument, found->volume, found->effect, found->param};
      uint8_t flags = 0x80;
      for (int i = 0; i < 5; ++i) {
        if (fields[i] != 0) flags |= static_cast<uint8_t>(1 << i);
      }
      PutLe8(data, flags);
      for (int i = 0; i < 5; ++i) {
        if (fields[i] != 0) PutLe8(data, fields[i]);
      }
    }
  }
  return data;
}

inline std::vector<uint8_t> Build(const Song& song) {
  std::vector<uint8_t> out;
  PutText(out, "Extended Module: ", 17);
  PutText(out, "vesper test", 20);
  PutLe8(out, 0x1A);
  PutText(out, "vesper tests", 20);
  PutLe16(out, 0x0104);
  PutLe32(out, 276);
  PutLe16(out, static_cast<uint32_t>(song.orders.size()));
  PutLe16(out, 0);  // restart position
  PutLe16(out, song.channels);
  PutLe16(out, static_cast<uint32_t>(song.patterns.size()));
  PutLe16(out, 1);  // instruments
  PutLe16(out, 1);  // linear frequency table
  PutLe16(out, song.speed);
  PutLe16(out, song.bpm);
  for (size_t i = 0; i < 256; ++i) PutLe8(out, i < song.orders.size() ? song.orders[i] : 0);

  for (const Pattern& pattern : song.patterns) {
    const std::vector<uint8_t> data = PackPattern(song, pattern);
    PutLe32(out, 9);
    PutLe8(out, 0);
    PutLe16(out, pattern.rows);
    PutLe16(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }

  // One instrument, one sample: 64 frames of 8-bit square wave, looped.
  constexpr uint32_t SampleLength = 64;
  PutLe32(out, 263);
  PutText(out, "square", 22);
  PutLe8(out, 0);
  PutLe16(out, 1);
  PutLe32(out, 40);
  PutZeros(out, 96 + 48 + 48 + 14);  // key map, both envelopes, envelope and vibrato settings
  PutLe16(out, 0);                     // fadeout
  PutZeros(out, 22);
  PutLe32(out, SampleLength);
  PutLe32(out, 0);
  PutLe32(out, SampleLength);
  PutLe8(out, 64);   // volume
  PutLe8(out, 0);    // finetune
  PutLe8(out, 1);    // forward loop, 8 bits
  PutLe8(out, 128);  // panning
  PutLe8(out, 0);    // relative note
  PutLe8(out, 0);
  PutText(out, "square", 22);
  int8_t previous = 0;
  for (uint32_t i = 0; i < SampleLength; ++i) {
    const int8_t value = i < SampleLength / 2 ? 64 : -64;
    PutLe8(out, static_cast<uint8_t>(static_cast<int8_t>(value - previous)));
    previous = value;
  }
  return out;
}

// Three orders of two patterns (64 and 32 rows) at speed 6 and 125 BPM: 5292
// frames a row at 44100 Hz, a note on every fourth row so that the module sounds.
inline Song ThreeOrderSong() {
  Song song;
  song.orders = {0, 1, 0};
  Pattern first{64, {}};
  Pattern second{32, {}};
  for (uint16_t row = 0; row < 64; row += 4) first.cells.push_back({row, 0, static_cast<uint8_t>(49 + row / 4), 1, 0, 0, 0});
  for (uint16_t row = 0; row < 32; row += 2) second.cells.push_back({row, 1, static_cast<uint8_t>(37 + row / 2), 1, 0, 0, 0});
  song.patterns = {first, second};
  return song;
}

constexpr uint32_t FramesPerRow = 5292;

}  // namespace tinyxm
