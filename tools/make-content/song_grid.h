#pragma once
// The whole song as one long grid of rows (order after order, 64 rows each) over
// the module's channels, so that a phrase or an echo may run across a pattern's
// end. Cut into patterns at the end, with equal patterns stored once.
#include <cstdint>
#include <vector>

#include "formats/xm_writer.h"

constexpr int RowsPerPattern = 64;

// What each channel carries.
enum Channel : int {
  KickChannel,
  SnareChannel,
  HatChannel,
  BassChannel,
  PadChannel,  // and the two after it: three chord voices
  PadChannel2,
  PadChannel3,
  ArpChannel,
  LeadChannel,
  EchoChannel,
  CymbalChannel,
  FxChannel,
  ChannelCount
};

struct SongGrid {
  int orders = 0;
  std::vector<xm::Cell> cells;  // orders x RowsPerPattern x ChannelCount
};

SongGrid MakeSongGrid(int orders);
// Row counts from the song's start; rows past its end are dropped by the helpers below.
xm::Cell* CellAt(SongGrid& grid, int row, int channel);
inline int SongRow(int order, int row) { return order * RowsPerPattern + row; }

// The volume column's "set volume" value.
inline uint8_t Volume(int volume) { return static_cast<uint8_t>(0x10 + (volume < 0 ? 0 : volume > 64 ? 64 : volume)); }

void PlayNote(SongGrid& grid, int row, int channel, uint8_t note, uint8_t instrument, int volume, uint8_t effect = 0,
              uint8_t param = 0);
void KeyOff(SongGrid& grid, int row, int channel);
// Moves the channel's volume from one level to another, setting it every step rows
// after firstRow up to lastRow; notes already there keep their own volume.
void RampVolume(SongGrid& grid, int channel, int firstRow, int lastRow, int fromVolume, int toVolume, int step);
// Repeats every note, key off and volume change of one channel on another, delay
// rows later and at a share of the volume, panned to pan.
void AddEcho(SongGrid& grid, int from, int to, int delay, double share, uint8_t pan);

// The order list and the distinct patterns it plays.
void CutIntoPatterns(const SongGrid& grid, std::vector<uint8_t>* orders, std::vector<xm::Pattern>* patterns);
