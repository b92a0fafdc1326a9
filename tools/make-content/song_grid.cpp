/*
 * Fills a song grid with notes, volume ramps and echoes, then cuts it into tracker patterns. The
 * writing helpers reach cells through CellAt, whose null marks a place outside the grid. Order
 * matters: RampVolume steps around notes already written, and AddEcho copies what the source
 * channel holds at the time of the call.
 */
#include "song_grid.h"

SongGrid MakeSongGrid(int orders) {
  SongGrid grid;
  grid.orders = orders;
  grid.cells.resize(static_cast<size_t>(orders) * RowsPerPattern * ChannelCount);
  return grid;
}

xm::Cell* CellAt(SongGrid& grid, int row, int channel) {
  if (row < 0 || row >= grid.orders * RowsPerPattern || channel < 0 || channel >= ChannelCount) return nullptr;
  // Cells lie row by row, twelve channels each: row 64, channel 3 is cell 64 * 12 + 3 = 771.
  return &grid.cells[static_cast<size_t>(row) * ChannelCount + static_cast<size_t>(channel)];
}

void PlayNote(SongGrid& grid, int row, int channel, uint8_t note, uint8_t instrument, int volume, uint8_t effect,
              uint8_t param) {
  xm::Cell* cell = CellAt(grid, row, channel);
  if (cell == nullptr) return;
  *cell = xm::Cell{note, instrument, Volume(volume), effect, param};
}

void KeyOff(SongGrid& grid, int row, int channel) {
  xm::Cell* cell = CellAt(grid, row, channel);
  if (cell == nullptr) return;
  *cell = xm::Cell{xm::KeyOff, 0, 0, 0, 0};
}

void RampVolume(SongGrid& grid, int channel, int firstRow, int lastRow, int fromVolume, int toVolume, int step) {
  if (lastRow <= firstRow) return;
  for (int row = firstRow + step; row <= lastRow; row += step) {
    xm::Cell* cell = CellAt(grid, row, channel);
    if (cell == nullptr || cell->note != 0) continue;
    // From 64 to 0 over 16 rows at step 4 this gives 48, 32, 16 and 0. The end level is reached
    // only if step divides the distance.
    const int volume = fromVolume + (toVolume - fromVolume) * (row - firstRow) / (lastRow - firstRow);
    cell->volume = Volume(volume);
  }
}

void AddEcho(SongGrid& grid, int from, int to, int delay, double share, uint8_t pan) {
  const int rows = grid.orders * RowsPerPattern;
  // Starting at rows - 1 - delay keeps row + delay inside the grid. Going backwards lets from and
  // to be the same channel without echoing an echo.
  for (int row = rows - 1 - delay; row >= 0; --row) {
    const xm::Cell source = *CellAt(grid, row, from);
    if (source.note == 0 && source.volume == 0) continue;
    xm::Cell echo{};
    echo.note = source.note;
    echo.instrument = source.instrument;
    if (source.volume >= 0x10 && source.volume <= 0x50) {
      // A volume of 48 at share 0.5 becomes 24.
      echo.volume = Volume(static_cast<int>(static_cast<double>(source.volume - 0x10) * share + 0.5));
    }
    if (source.note != 0 && source.note != xm::KeyOff) {
      echo.effect = 0x08;  // set panning
      echo.param = pan;
    }
    *CellAt(grid, row + delay, to) = echo;
  }
}

void CutIntoPatterns(const SongGrid& grid, std::vector<uint8_t>* orders, std::vector<xm::Pattern>* patterns) {
  orders->clear();
  patterns->clear();
  const size_t cellsPerPattern = static_cast<size_t>(RowsPerPattern) * ChannelCount;
  for (int order = 0; order < grid.orders; ++order) {
    xm::Pattern pattern;
    pattern.rows = RowsPerPattern;
    const auto first = grid.cells.begin() + static_cast<std::ptrdiff_t>(order * cellsPerPattern);
    pattern.cells.assign(first, first + static_cast<std::ptrdiff_t>(cellsPerPattern));
    size_t index = 0;
    while (index < patterns->size() && !((*patterns)[index] == pattern)) ++index;
    // index is then the place the new pattern takes: orders A, B, A give 0, 1, 0 and two patterns.
    if (index == patterns->size()) patterns->push_back(std::move(pattern));
    orders->push_back(static_cast<uint8_t>(index));
  }
}
