#include "composition.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "app/show_table.h"
#include "instruments.h"
#include "song_grid.h"

namespace {

// Two rows make a sixteenth note: eight rows a beat, a pattern is two bars of 4/4.
constexpr int RowsPerStep = 2;
constexpr int StepsPerPattern = RowsPerPattern / RowsPerStep;
constexpr int RowsPerBar = 32;

[[noreturn]] void BadScore(const char* what, const char* text) {
  std::fprintf(stderr, "make-content: bad score: %s \"%s\"\n", what, text);
  std::exit(1);
}

// "A1", "C#4", "Bb3" as a note number counting C-0 as 1.
uint8_t N(const char* name) {
  static const int Semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
  if (name[0] < 'A' || name[0] > 'G') BadScore("note", name);
  int semitone = Semitones[name[0] - 'A'];
  int i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  if (name[i] < '0' || name[i] > '7' || name[i + 1] != '\0') BadScore("note", name);
  const int note = (name[i] - '0') * 12 + semitone + 1;
  if (note < 1 || note > 96) BadScore("note", name);
  return static_cast<uint8_t>(note);
}

struct Chord {
  const char* bass;
  const char* pad[3];
  const char* arp[4];  // rising chord tones
  uint8_t stab;        // the minor or major stab instrument
  const char* stabRoot;
};

const Chord Am{"A1", {"C4", "E4", "A4"}, {"A4", "C5", "E5", "A5"}, MinorStab, "A3"};
const Chord F{"F1", {"C4", "F4", "A4"}, {"A4", "C5", "F5", "A5"}, MajorStab, "F3"};
const Chord C{"C2", {"C4", "E4", "G4"}, {"G4", "C5", "E5", "G5"}, MajorStab, "C4"};
const Chord G{"G1", {"B3", "D4", "G4"}, {"G4", "B4", "D5", "G5"}, MajorStab, "G3"};
const Chord Dm{"D2", {"D4", "F4", "A4"}, {"A4", "D5", "F5", "A5"}, MinorStab, "D4"};
const Chord E{"E2", {"B3", "E4", "G#4"}, {"G#4", "B4", "E5", "G#5"}, MajorStab, "E3"};
const Chord Em{"E2", {"B3", "E4", "G4"}, {"G4", "B4", "E5", "G5"}, MinorStab, "E4"};

// Melodies, one token a sixteenth: a note, "." to hold, "^" to let go; "|" between bars.
const char* const ThemeA1 = "E5 . . . . . A4 . C5 . D5 . E5 . . . | F5 . . . E5 . . . C5 . . . A4 . . .";
const char* const ThemeA2 = "G5 . . . . . E5 . C5 . . . E5 . G5 . | D5 . . . . . . . B4 . C5 . D5 . ^ .";
const char* const ThemeB1 = "A5 . . . G5 . E5 . . . D5 . E5 . . . | C6 . . . A5 . . . G5 . F5 . E5 . . .";
const char* const ThemeB2 = "G5 . . . E5 . . . C5 . D5 . E5 . G5 . | B5 . . . . . A5 . G5 . . . D5 . . .";
const char* const ThemeB2Lift = "G5 . . . E5 . . . C5 . D5 . E5 . G5 . | G#5 . . . B5 . . . G#5 . . . E5 . . .";
const char* const SongC1 = "A4 . . . C5 . . . F5 . . . E5 . . . | D5 . . . . . . . B4 . . . G4 . . .";
const char* const SongC2 = "E5 . . . G5 . . . B5 . . . A5 . G5 . | A5 . . . . . . . . . . . ^ . . .";
const char* const Dark1 = "D5 . . . F5 . . . A5 . . . . . . . | E5 . . . . . . . C5 . . . . . . .";
const char* const Dark2 = "D5 . . . F5 . . . A5 . . . F5 . . . | G#5 . . . . . . . B5 . . . E5 . . .";

enum class Drums { None, Groove, Four, Intense, Calm, CalmBackbeat, Dreamy, Dark, BuildBeat, BuildRoll };
enum class BassLine { None, Drone, Pulse, Drive };
enum class Arp { None, Slow, Fast, Bells };

// Extra events of a section.
enum Event : unsigned {
  CrashAtStart = 1u << 0,
  BoomAtStart = 1u << 1,
  RiseLate = 1u << 2,     // a noise riser over the second bar
  RiseAll = 1u << 3,      // over the whole pattern
  Fill = 1u << 4,         // a snare fill over the last eight steps
  RollOnFlashes = 1u << 5,  // a kick, then snares on the flash rows of the pattern's end
  ArpFadeIn = 1u << 7,
  HatOnFlashes = 1u << 8,   // an open cymbal on every flash row
};

// The rows of an order where the pictures flash, as the show's table gives them.
RowSet FlashesAt(int order) { return FlashRows(SceneAtOrder(order), order); }

// Where a flash begins: a flash over two rows in a row is heard once, on its first.
std::vector<int> FlashStarts(RowSet flashes) {
  std::vector<int> starts;
  for (int row = 0; row < PatternRows; ++row) {
    if (HasRow(flashes, row) && !HasRow(flashes, row - 1)) starts.push_back(row);
  }
  return starts;
}

// The first row of the run of flashes every other row that ends the pattern (its
// last flash when that stands alone); PatternRows when nothing flashes.
int RollStart(RowSet flashes) {
  int last = PatternRows - 1;
  while (last >= 0 && !HasRow(flashes, last)) --last;
  if (last < 0) return PatternRows;
  while (HasRow(flashes, last - 2)) last -= 2;
  return last;
}

using SpecialScore = void (*)(SongGrid&, int order);

struct Section {
  const Chord* bars[2];
  Drums drums;
  BassLine bass;
  int pad;  // volume of each chord voice; 0 for no pad
  Arp arp;
  const char* lead;
  uint8_t leadInstrument;
  unsigned events;
  SpecialScore special;  // a cue scored on its own instead, on the rows the show's table gives
};

void Hit(SongGrid& grid, int order, int row, int channel, uint8_t instrument, int volume) {
  PlayNote(grid, SongRow(order, row), channel, xm::MiddleC, instrument, volume);
}

void AddDrums(SongGrid& grid, int order, Drums style, int fromRow = 0) {
  static const char GrooveKick[] = "x.........x.....x.....x...x.....";
  static const char GrooveSnare[] = "....x..o....x.......x....o..x...";
  static const char CalmKick[] = "x.........x.....x.........x.....";
  for (int step = 0; step < StepsPerPattern; ++step) {
    const int row = step * RowsPerStep;
    if (row < fromRow) continue;
    const int rise = step * 100 / (StepsPerPattern - 1);  // 0..100 over the pattern
    switch (style) {
      case Drums::None:
        break;
      case Drums::Groove:
        if (GrooveKick[step] == 'x') Hit(grid, order, row, KickChannel, Kick, 60);
        if (GrooveSnare[step] == 'x') Hit(grid, order, row, SnareChannel, Snare, 56);
        if (GrooveSnare[step] == 'o') Hit(grid, order, row, SnareChannel, Snare, 14);
        if (step == 14 || step == 30) {
          Hit(grid, order, row, HatChannel, OpenHat, 20);
        } else {
          Hit(grid, order, row, HatChannel, ClosedHat, step % 2 == 0 ? 26 : 14);
        }
        break;
      case Drums::Four:
      case Drums::Intense:
        if (step % 4 == 0) Hit(grid, order, row, KickChannel, Kick, 54);
        if (style == Drums::Four && step % 8 == 4) Hit(grid, order, row, SnareChannel, Snare, 44);
        if (style == Drums::Intense) Hit(grid, order, row, SnareChannel, Snare, 16 + 40 * rise / 100);
        if (step % 4 == 2) {
          Hit(grid, order, row, HatChannel, OpenHat, 16);
        } else if (step % 2 == 1) {
          Hit(grid, order, row, HatChannel, ClosedHat, 10);
        }
        break;
      case Drums::Calm:
      case Drums::CalmBackbeat:
        if (CalmKick[step] == 'x') Hit(grid, order, row, KickChannel, Kick, 40);
        if (style == Drums::CalmBackbeat && step % 8 == 4) Hit(grid, order, row, SnareChannel, Snare, 30);
        if (step % 2 == 0) Hit(grid, order, row, HatChannel, ClosedHat, 14);
        break;
      case Drums::Dreamy:
        if (step == 0 || step == 16) Hit(grid, order, row, KickChannel, Kick, 36);
        Hit(grid, order, row, HatChannel, ClosedHat, step % 2 == 0 ? 9 : 5);
        break;
      case Drums::Dark:
        if (CalmKick[step] == 'x') Hit(grid, order, row, KickChannel, Kick, 48);
        if (step == 12 || step == 28) Hit(grid, order, row, SnareChannel, Snare, 22);
        break;
      case Drums::BuildBeat:
        if (step % 4 == 0) Hit(grid, order, row, KickChannel, Kick, 24 + 24 * rise / 100);
        if (step >= 16 || step % 2 == 0) Hit(grid, order, row, HatChannel, ClosedHat, 8 + 12 * rise / 100);
        break;
      case Drums::BuildRoll: {
        if (step % 4 == 0) Hit(grid, order, row, KickChannel, Kick, 50);
        Hit(grid, order, row, HatChannel, ClosedHat, 14);
        const bool snare = step < 16 ? step % 4 == 0 : step < 24 ? step % 2 == 0 : true;
        if (snare) Hit(grid, order, row, SnareChannel, Snare, 20 + 40 * row / 63);
        if (step >= 28) Hit(grid, order, row + 1, SnareChannel, Snare, 20 + 40 * (row + 1) / 63);
        break;
      }
    }
  }
}

void AddBass(SongGrid& grid, int order, const Chord* const bars[2], BassLine style, int fromRow = 0) {
  for (int bar = 0; bar < 2; ++bar) {
    const uint8_t root = N(bars[bar]->bass);
    const uint8_t octave = static_cast<uint8_t>(root + 12);
    for (int step = 0; step < StepsPerPattern / 2; ++step) {
      const int row = bar * RowsPerBar + step * RowsPerStep;
      if (row < fromRow) continue;
      const int at = SongRow(order, row);
      switch (style) {
        case BassLine::None:
          break;
        case BassLine::Drone:
          if (step == 0 && (bar == 0 || bars[1] != bars[0] || row == fromRow)) PlayNote(grid, at, BassChannel, root, Bass, 30);
          break;
        case BassLine::Pulse:
          if (step == 0 || step == 3 || step == 8 || step == 11) PlayNote(grid, at, BassChannel, root, Bass, 32);
          if (step == 6 || step == 14) PlayNote(grid, at, BassChannel, octave, Bass, 28);
          break;
        case BassLine::Drive:
          if (step % 4 == 0) PlayNote(grid, at, BassChannel, root, Bass, 32);
          if (step % 4 == 2) PlayNote(grid, at, BassChannel, octave, Bass, 24);
          break;
      }
    }
  }
}

void PlayChord(SongGrid& grid, int row, const Chord& chord, int volume) {
  static const uint8_t Pans[3] = {0x50, 0x80, 0xB0};
  for (int voice = 0; voice < 3; ++voice) {
    PlayNote(grid, row, PadChannel + voice, N(chord.pad[voice]), Pad, volume, 0x08, Pans[voice]);
  }
}

void AddPad(SongGrid& grid, int order, const Chord* const bars[2], int volume) {
  PlayChord(grid, SongRow(order, 0), *bars[0], volume);
  if (bars[1] != bars[0]) PlayChord(grid, SongRow(order, RowsPerBar), *bars[1], volume);
}

void AddArps(SongGrid& grid, int order, const Chord* const bars[2], Arp style, bool fadeIn) {
  static const int FastOrder[8] = {0, 1, 2, 3, 1, 2, 3, 2};
  static const int SlowOrder[4] = {0, 2, 1, 3};
  static const int BellOrder[4] = {3, 1, 2, 0};
  for (int step = 0; step < StepsPerPattern; ++step) {
    const Chord& chord = *bars[step * RowsPerStep / RowsPerBar];
    const int at = SongRow(order, step * RowsPerStep);
    const int scale = fadeIn ? 15 + 85 * step / (StepsPerPattern - 1) : 100;  // percent
    switch (style) {
      case Arp::None:
        break;
      case Arp::Fast:
        PlayNote(grid, at, ArpChannel, N(chord.arp[FastOrder[step % 8]]), Pluck, 16 * scale / 100);
        break;
      case Arp::Slow:
        if (step % 2 == 0) PlayNote(grid, at, ArpChannel, N(chord.arp[SlowOrder[step / 2 % 4]]), Pluck, 18 * scale / 100);
        break;
      case Arp::Bells:
        if (step % 4 == 0) PlayNote(grid, at, ArpChannel, N(chord.arp[BellOrder[step / 4 % 4]]), Bell, 22 * scale / 100);
        break;
    }
  }
}

void AddLead(SongGrid& grid, int order, const char* score, uint8_t instrument, int volume) {
  char token[8];
  int step = 0;
  for (const char* at = score; *at != '\0';) {
    while (*at == ' ') ++at;
    size_t length = 0;
    while (at[length] != ' ' && at[length] != '\0') ++length;
    if (length == 0) break;
    if (length >= sizeof token) BadScore("token", score);
    std::memcpy(token, at, length);
    token[length] = '\0';
    at += length;
    if (std::strcmp(token, "|") == 0) continue;
    if (step >= StepsPerPattern) BadScore("too many steps in", score);
    const int row = SongRow(order, step * RowsPerStep);
    if (std::strcmp(token, "^") == 0) {
      KeyOff(grid, row, LeadChannel);
    } else if (std::strcmp(token, ".") != 0) {
      PlayNote(grid, row, LeadChannel, N(token), instrument, volume);
    }
    ++step;
  }
  if (step != StepsPerPattern) BadScore("too few steps in", score);
}

void AddRiser(SongGrid& grid, int order, int channel, int firstRow, int lastRow) {
  const uint8_t speed = lastRow - firstRow > 40 ? 1 : 2;  // portamento up, sixteenths of a semitone a tick
  PlayNote(grid, SongRow(order, firstRow), channel, N("C4"), Riser, 4, 0x01, speed);
  for (int row = firstRow + 1; row <= lastRow; ++row) {
    xm::Cell* cell = CellAt(grid, SongRow(order, row), channel);
    *cell = xm::Cell{0, 0, Volume(4 + 40 * (row - firstRow) / (lastRow - firstRow)), 0x01, speed};
  }
  // Let go after the last row unless the next order starts a note of its own there.
  xm::Cell* after = CellAt(grid, SongRow(order, lastRow) + 1, channel);
  if (after != nullptr && after->note == 0) *after = xm::Cell{xm::KeyOff, 0, 0, 0, 0};
}

// Snares growing louder on the flash rows from the run that ends the pattern.
void AddSnareRoll(SongGrid& grid, int order, RowSet flashes) {
  int volume = 28;
  for (int row = RollStart(flashes); row < RowsPerPattern; ++row) {
    if (!HasRow(flashes, row)) continue;
    Hit(grid, order, row, SnareChannel, Snare, volume);
    volume += 4;
  }
}

void ClearDrums(SongGrid& grid, int order, int fromRow) {
  for (int row = fromRow; row < RowsPerPattern; ++row) {
    for (int channel : {KickChannel, SnareChannel, HatChannel}) *CellAt(grid, SongRow(order, row), channel) = xm::Cell{};
  }
}

void AddEvents(SongGrid& grid, int order, const Section& section) {
  const unsigned events = section.events;
  if (events & CrashAtStart) Hit(grid, order, 0, CymbalChannel, Crash, 40);
  if (events & BoomAtStart) Hit(grid, order, 0, KickChannel, Boom, 60);
  if (events & RiseLate) AddRiser(grid, order, FxChannel, 32, 63);
  if (events & RiseAll) AddRiser(grid, order, FxChannel, 0, 63);
  if (events & Fill) {
    ClearDrums(grid, order, 48);
    Hit(grid, order, 48, KickChannel, Kick, 50);
    static const int Rows[] = {48, 52, 56, 58, 60, 62};
    for (int i = 0; i < 6; ++i) Hit(grid, order, Rows[i], SnareChannel, Snare, 36 + 4 * i);
    for (int row = 48; row < RowsPerPattern; row += 2) Hit(grid, order, row, HatChannel, ClosedHat, 14);
  }
  if (events & RollOnFlashes) {
    const RowSet flashes = FlashesAt(order);
    const int kick = RollStart(flashes) - 1;
    ClearDrums(grid, order, kick);
    Hit(grid, order, kick, KickChannel, Kick, 54);
    AddSnareRoll(grid, order, flashes);
    for (int row = kick; row < RowsPerPattern; row += 2) Hit(grid, order, row, HatChannel, ClosedHat, 10);
  }
  if (events & HatOnFlashes) {
    for (int row : FlashStarts(FlashesAt(order))) Hit(grid, order, row, CymbalChannel, OpenHat, 34);
  }
  // The picture over the sphere lands with a stab and a crash.
  if (order == OrderOf(NotFactOrder)) {
    const Chord& chord = *section.bars[0];
    PlayNote(grid, SongRow(order, NotFactRow), FxChannel, N(chord.stabRoot), chord.stab, 44);
    Hit(grid, order, NotFactRow, CymbalChannel, Crash, 36);
  }
}

// A stab with its kick, crash and bass note: the cue hits.
void Stab(SongGrid& grid, int order, int row, const Chord& chord, int volume, bool crash) {
  const int at = SongRow(order, row);
  PlayNote(grid, at, FxChannel, N(chord.stabRoot), chord.stab, volume);
  PlayNote(grid, at, BassChannel, N(chord.bass), Bass, volume * 3 / 4);
  Hit(grid, order, row, KickChannel, Kick, 56);
  if (crash) Hit(grid, order, row, CymbalChannel, Crash, 44);
}

void LetGo(SongGrid& grid, int order, std::initializer_list<int> channels) {
  for (int channel : channels) KeyOff(grid, SongRow(order, 0), channel);
}

// The first climax gives way: one boom, then the chord fades to nothing.
void ScoreFadeToBlack(SongGrid& grid, int order) {
  const int start = SongRow(order, 0);
  Hit(grid, order, 0, KickChannel, Boom, 64);
  Hit(grid, order, 0, CymbalChannel, Crash, 44);
  const Chord* const bars[2] = {&Am, &Am};
  AddPad(grid, order, bars, 22);
  for (int voice = 0; voice < 3; ++voice) RampVolume(grid, PadChannel + voice, start, start + 63, 22, 0, 2);
  PlayNote(grid, start, BassChannel, N(Am.bass), Bass, 30);
  RampVolume(grid, BassChannel, start, start + 48, 30, 0, 2);
  KeyOff(grid, start + 50, BassChannel);
  PlayNote(grid, start + 16, ArpChannel, N("E5"), Bell, 22);
  PlayNote(grid, start + 32, ArpChannel, N("C5"), Bell, 16);
  PlayNote(grid, start + 48, ArpChannel, N("A4"), Bell, 10);
  LetGo(grid, order, {LeadChannel, FxChannel});
}

// A stab on each row where the words flash, repeated by a fading echo.
void ScoreEchoes(SongGrid& grid, int order) {
  static const int EchoVolumes[4] = {30, 18, 11, 6};
  const Chord* const chords[2] = {&Am, &F};
  const std::vector<int> rows = FlashStarts(FlashesAt(order));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = rows[i];
    const Chord& chord = *chords[i % 2];
    Stab(grid, order, row, chord, 48, true);
    for (int k = 0; k < 4; ++k) {
      PlayNote(grid, SongRow(order, row + 6 * (k + 1)), FxChannel, N(chord.stabRoot), chord.stab, EchoVolumes[k]);
    }
    KeyOff(grid, SongRow(order, row + 24), BassChannel);
  }
  for (int row = 0; row < RowsPerPattern; row += 2) {
    if (CellAt(grid, SongRow(order, row), KickChannel)->note == 0) Hit(grid, order, row, HatChannel, ClosedHat, 8);
  }
  LetGo(grid, order, {PadChannel, PadChannel2, PadChannel3, LeadChannel});
}

// A hit on each flash, the first with a crash, then a snare roll over the run of
// flashes that ends the pattern, into the title.
void ScoreFlashBurst(SongGrid& grid, int order) {
  const RowSet flashes = FlashesAt(order);
  const int roll = RollStart(flashes);
  const std::vector<int> rows = FlashStarts(flashes);
  for (size_t i = 0; i < rows.size() && rows[i] < roll; ++i) {
    if (i == 0) {
      Stab(grid, order, rows[i], C, 48, true);
    } else {
      Stab(grid, order, rows[i], E, 40, false);
    }
  }
  const int rollRows = RowsPerPattern - 2 - roll;
  for (int row = roll; row < RowsPerPattern; ++row) {
    if (HasRow(flashes, row)) Hit(grid, order, row, SnareChannel, Snare, 24 + (row - roll) * 36 / (rollRows > 0 ? rollRows : 1));
  }
  if (roll < RowsPerPattern - 1) AddRiser(grid, order, FxChannel, roll, RowsPerPattern - 1);
  for (int row = 0; row < roll; row += 2) Hit(grid, order, row, HatChannel, ClosedHat, 10);
}

// The title lands with its first flash, its second half with the second, and the
// groove starts on row 16.
void ScoreTitle(SongGrid& grid, int order) {
  const Chord* const bars[2] = {&Am, &F};
  const std::vector<int> rows = FlashStarts(FlashesAt(order));
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i == 0) {
      Stab(grid, order, rows[i], Am, 48, true);
      continue;
    }
    Hit(grid, order, rows[i], SnareChannel, Snare, 56);
    Hit(grid, order, rows[i], HatChannel, OpenHat, 24);
    PlayNote(grid, SongRow(order, rows[i]), FxChannel, N(Am.stabRoot), Am.stab, 40);
  }
  AddPad(grid, order, bars, 18);
  AddDrums(grid, order, Drums::Groove, 16);
  AddBass(grid, order, bars, BassLine::Pulse, 16);
}

// Four words, four stabs; the last word hangs over a riser; snares on its flashes.
void ScoreWords(SongGrid& grid, int order) {
  const Chord* const chords[4] = {&Am, &F, &C, &G};
  for (int word = 0; word < 4; ++word) Stab(grid, order, 8 * word, *chords[word], 46, word == 0 || word == 3);
  PlayChord(grid, SongRow(order, 24), G, 20);
  AddRiser(grid, order, ArpChannel, 24, 47);
  const RowSet flashes = FlashesAt(order);
  const int kick = RollStart(flashes) - 1;
  for (int row = 0; row < kick; row += 2) {
    if (CellAt(grid, SongRow(order, row), KickChannel)->note == 0) Hit(grid, order, row, HatChannel, ClosedHat, 10);
  }
  Hit(grid, order, kick, KickChannel, Kick, 54);
  AddSnareRoll(grid, order, flashes);
  LetGo(grid, order, {LeadChannel, PadChannel, PadChannel2, PadChannel3});
}

// The screen switches off: a last hit, a falling zap while the picture closes to a
// line (rows 0 to 7), and the chord dying away with the dot.
void ScoreSwitchOff(SongGrid& grid, int order) {
  const int start = SongRow(order, 0);
  const Chord* const bars[2] = {&Am, &Am};
  Stab(grid, order, 0, Am, 52, true);
  Hit(grid, order, 0, KickChannel, Boom, 64);
  RampVolume(grid, BassChannel, start, start + 56, 39, 0, 2);
  KeyOff(grid, start + 58, BassChannel);
  AddPad(grid, order, bars, 24);
  for (int voice = 0; voice < 3; ++voice) RampVolume(grid, PadChannel + voice, start, start + 63, 24, 0, 2);
  PlayNote(grid, start, LeadChannel, N("A5"), Lead, 44);
  RampVolume(grid, LeadChannel, start, start + 32, 44, 0, 2);
  KeyOff(grid, start + 34, LeadChannel);
  PlayNote(grid, start, ArpChannel, N("C7"), SineWave, 30, 0x02, 0x14);  // portamento down
  for (int row = 1; row < 8; ++row) {
    *CellAt(grid, start + row, ArpChannel) = xm::Cell{0, 0, Volume(30 - 30 * row / 8), 0x02, 0x14};
  }
  KeyOff(grid, start + 8, ArpChannel);
}

// After the last cue: every voice let go, silence.
void ScoreTail(SongGrid& grid, int order) {
  LetGo(grid, order, {BassChannel, PadChannel, PadChannel2, PadChannel3, ArpChannel, LeadChannel, FxChannel});
}

constexpr Section Cue(SpecialScore score) {
  return Section{{nullptr, nullptr}, Drums::None, BassLine::None, 0, Arp::None, nullptr, 0, 0, score};
}

// The music of each scene of the show's table, one section an order from its first
// order to the one before its end order; the cues (special scores) take their
// rows from the table too. The order that ends the show lets every voice go.
struct SceneMusic {
  ShowScene scene;
  std::initializer_list<Section> orders;
};

const SceneMusic Arrangement[] = {
    // Four booms, one for each picture that shakes and fades.
    {SceneBooms,
     {{{&Am, &Am}, Drums::None, BassLine::Drone, 18, Arp::None, nullptr, 0, BoomAtStart, nullptr},
      {{&F, &F}, Drums::None, BassLine::Drone, 18, Arp::None, nullptr, 0, BoomAtStart, nullptr},
      {{&C, &C}, Drums::None, BassLine::Drone, 18, Arp::Bells, nullptr, 0, BoomAtStart, nullptr},
      {{&E, &E}, Drums::None, BassLine::Drone, 18, Arp::Bells, nullptr, 0, BoomAtStart | RiseLate, nullptr}}},
    // A picture fades in, then washes out to white: the build-up.
    {SceneBrighten,
     {{{&Am, &F}, Drums::BuildBeat, BassLine::Pulse, 20, Arp::Slow, nullptr, 0, ArpFadeIn, nullptr},
      {{&C, &E}, Drums::BuildRoll, BassLine::Pulse, 22, Arp::Fast, nullptr, 0, RiseAll, nullptr}}},
    {SceneGreyRectangle, {Cue(ScoreFadeToBlack)}},
    {SceneEchoFeat, {Cue(ScoreEchoes)}},
    {SceneFoxtrot, {Cue(ScoreFlashBurst)}},
    {SceneTitle, {Cue(ScoreTitle)}},
    // The tunnel: the groove, then the theme.
    {SceneTunnel,
     {{{&Am, &F}, Drums::Groove, BassLine::Pulse, 20, Arp::Fast, nullptr, 0, CrashAtStart, nullptr},
      {{&C, &G}, Drums::Groove, BassLine::Pulse, 20, Arp::Fast, nullptr, 0, 0, nullptr},
      {{&Am, &F}, Drums::Groove, BassLine::Pulse, 20, Arp::Fast, ThemeA1, Lead, CrashAtStart, nullptr},
      {{&C, &G}, Drums::Groove, BassLine::Pulse, 20, Arp::Fast, ThemeA2, Lead, Fill, nullptr}}},
    // The warped grid.
    {SceneWarpedGrid,
     {{{&F, &G}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, SongC1, Lead, CrashAtStart, nullptr},
      {{&Em, &Am}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, SongC2, Lead, Fill, nullptr}}},
    // Ring interference, flashing at its end.
    {SceneRings,
     {{{&Am, &F}, Drums::Groove, BassLine::Pulse, 20, Arp::Fast, ThemeB1, Lead, CrashAtStart, nullptr},
      {{&C, &G}, Drums::Groove, BassLine::Pulse, 20, Arp::Fast, ThemeB2, Lead, RollOnFlashes, nullptr}}},
    // The polar pattern, flashing with the backbeat.
    {ScenePolar,
     {{{&Am, &F}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, ThemeA1, Lead, CrashAtStart | HatOnFlashes, nullptr},
      {{&C, &G}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, ThemeA2, Lead, HatOnFlashes, nullptr},
      {{&Am, &F}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, ThemeB1, Lead, CrashAtStart | HatOnFlashes, nullptr},
      {{&C, &G}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, ThemeB2, Lead, Fill | HatOnFlashes, nullptr}}},
    // Band interference: a breather.
    {SceneBands,
     {{{&F, &G}, Drums::Dreamy, BassLine::Drone, 22, Arp::Bells, SongC1, Lead, CrashAtStart, nullptr},
      {{&Em, &Am}, Drums::Dreamy, BassLine::Drone, 22, Arp::Bells, SongC2, Lead, RiseLate, nullptr}}},
    // The plane: its flashes fall on the kicks of the four-to-the-floor (every beat),
    // then on the snares of the intense beat (every sixteenth).
    {ScenePlane,
     {{{&Am, &F}, Drums::Four, BassLine::Drive, 20, Arp::Fast, nullptr, 0, CrashAtStart, nullptr},
      {{&C, &G}, Drums::Four, BassLine::Drive, 20, Arp::Fast, nullptr, 0, 0, nullptr},
      {{&Am, &F}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, ThemeB1, Lead, CrashAtStart, nullptr},
      {{&C, &E}, Drums::Intense, BassLine::Drive, 20, Arp::Fast, ThemeB2Lift, Lead, RiseAll, nullptr}}},
    {SceneWords, {Cue(ScoreWords)}},
    // Particles and credits: the quiet song.
    {SceneParticles,
     {{{&F, &G}, Drums::Calm, BassLine::Pulse, 18, Arp::Bells, SongC1, Lead, CrashAtStart, nullptr},
      {{&Em, &Am}, Drums::Calm, BassLine::Pulse, 18, Arp::Bells, SongC2, Lead, 0, nullptr},
      {{&F, &G}, Drums::CalmBackbeat, BassLine::Pulse, 20, Arp::Slow, SongC1, Lead, 0, nullptr},
      {{&Em, &Am}, Drums::CalmBackbeat, BassLine::Pulse, 20, Arp::Slow, SongC2, Lead, Fill, nullptr}}},
    // The sphere; a hit for its picture, flashes at the end.
    {SceneSphere,
     {{{&Am, &F}, Drums::Groove, BassLine::Pulse, 20, Arp::Fast, ThemeA1, Lead, CrashAtStart, nullptr},
      {{&C, &G}, Drums::Groove, BassLine::Pulse, 20, Arp::Fast, ThemeA2, Lead, RollOnFlashes, nullptr}}},
    // The blurred capsule: dreamy.
    {SceneCapsule,
     {{{&F, &G}, Drums::Dreamy, BassLine::Drone, 24, Arp::Bells, nullptr, 0, CrashAtStart, nullptr},
      {{&Em, &Am}, Drums::Dreamy, BassLine::Drone, 24, Arp::Bells, nullptr, 0, 0, nullptr}}},
    // The cemetery: dark.
    {SceneCemetery,
     {{{&Dm, &Am}, Drums::Dark, BassLine::Drone, 20, Arp::None, Dark1, Bell, BoomAtStart, nullptr},
      {{&Dm, &E}, Drums::Dark, BassLine::Drone, 20, Arp::None, Dark2, Bell, RiseLate | Fill, nullptr}}},
    // The fly-through: everything once more.
    {SceneFlyThrough,
     {{{&Am, &F}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, ThemeA1, Lead, CrashAtStart, nullptr},
      {{&C, &G}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, ThemeA2, Lead, CrashAtStart, nullptr},
      {{&Am, &F}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, ThemeB1, Lead, CrashAtStart, nullptr},
      {{&C, &E}, Drums::Groove, BassLine::Drive, 20, Arp::Fast, ThemeB2Lift, Lead, CrashAtStart | Fill, nullptr}}},
    {SceneSwitchOff, {Cue(ScoreSwitchOff)}},
};
static_assert(std::size(Arrangement) == SceneCount, "one entry for each scene of the show");

void ScoreSection(SongGrid& grid, int order, const Section& section) {
  if (section.special != nullptr) {
    section.special(grid, order);
    return;
  }
  AddDrums(grid, order, section.drums);
  AddBass(grid, order, section.bars, section.bass);
  AddArps(grid, order, section.bars, section.arp, (section.events & ArpFadeIn) != 0);
  if (section.pad > 0) {
    AddPad(grid, order, section.bars, section.pad);
  } else {
    LetGo(grid, order, {PadChannel, PadChannel2, PadChannel3});
  }
  if (section.lead != nullptr) {
    AddLead(grid, order, section.lead, section.leadInstrument, section.leadInstrument == Bell ? 50 : 54);
  } else {
    LetGo(grid, order, {LeadChannel});
  }
  if (section.bass == BassLine::None) LetGo(grid, order, {BassChannel});
  AddEvents(grid, order, section);
}

// The mix, set by ear and by meter (about -16 LUFS, true peaks near -2 dBTP): every
// volume of a channel scaled by its gain in percent, kept within 64. The steady
// voices carry the loudness; the drums gain less, so the hits keep their edge.
void MixLevels(SongGrid& grid) {
  static const int Gains[ChannelCount] = {
      106, 114, 180,       // kick, snare, hats
      190,                 // bass
      260, 260, 260,       // the three pad voices
      230, 118, 160,       // arpeggios, lead and its echo
      130, 133,            // cymbals, effects and stabs
  };
  for (int row = 0; row < grid.orders * RowsPerPattern; ++row) {
    for (int channel = 0; channel < ChannelCount; ++channel) {
      xm::Cell* cell = CellAt(grid, row, channel);
      if (cell->volume < 0x10 || cell->volume > 0x50) continue;
      cell->volume = Volume(((cell->volume - 0x10) * Gains[channel] + 50) / 100);
    }
  }
}

}  // namespace

xm::Module ComposeVesper() {
  SongGrid grid = MakeSongGrid(VesperOrders);
  for (const SceneMusic& music : Arrangement) {
    const int first = FirstOrderOf(music.scene), orders = EndOrderOf(music.scene) - first;
    if (static_cast<int>(music.orders.size()) != orders) {
      std::fprintf(stderr, "make-content: the score has %zu orders for scene %d, which the show's table gives %d\n",
                   music.orders.size(), static_cast<int>(music.scene), orders);
      std::exit(1);
    }
    int order = first;
    for (const Section& section : music.orders) ScoreSection(grid, order++, section);
  }
  ScoreTail(grid, ShowEndOrder());
  // The lead answers itself three rows later from the other side.
  AddEcho(grid, LeadChannel, EchoChannel, 3, 0.4, 0xB8);
  MixLevels(grid);

  xm::Module module;
  module.name = "Vesper";
  module.channels = ChannelCount;
  module.speed = VesperSpeed;
  module.bpm = VesperBpm;
  module.instruments = MakeInstruments();
  CutIntoPatterns(grid, &module.orders, &module.patterns);
  return module;
}
