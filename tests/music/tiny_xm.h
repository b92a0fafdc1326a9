#pragma once
// Small XM modules for tests, through the XM writer: patterns of chosen lengths, an
// order list, speed and BPM, and one instrument with a looped square wave so that
// notes sound. libxmp and libopenmpt read what the writer makes, in the music tests.
#include <cstdint>
#include <vector>

#include "formats/xm_writer.h"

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

// The song as the XM writer's records: its cells in place, one looped square wave.
inline std::vector<uint8_t> Build(const Song& song) {
  xm::Module module;
  module.name = "vesper test";
  module.channels = song.channels;
  module.speed = song.speed;
  module.bpm = song.bpm;
  module.orders = song.orders;
  for (const Pattern& pattern : song.patterns) {
    xm::Pattern packed;
    packed.rows = pattern.rows;
    packed.cells.resize(static_cast<size_t>(pattern.rows) * song.channels);
    for (const Cell& cell : pattern.cells) {
      packed.cells[static_cast<size_t>(cell.row) * song.channels + cell.channel] =
          xm::Cell{cell.note, cell.instrument, cell.volume, cell.effect, cell.param};
    }
    module.patterns.push_back(packed);
  }
  // 64 frames of square wave, looped, so that notes sound.
  xm::Instrument square;
  square.name = "square";
  for (int i = 0; i < 64; ++i) square.sample.frames.push_back(i < 32 ? 16384 : -16384);
  square.sample.loop = xm::Loop::Forward;
  square.sample.loopLength = 64;
  module.instruments.push_back(square);
  return xm::WriteModule(module);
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
