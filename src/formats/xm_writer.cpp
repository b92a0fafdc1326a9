/*
 * Turns a Module into the bytes of an extended module by appending to one vector from front to
 * back. WriteModule checks the song-wide limits first, then writes the header, the patterns packed
 * by PackCells and the instruments through PutInstrument; each pattern and instrument is checked
 * just before its bytes are added. The header sizes are constants written into the output, so they
 * must match what the Put calls append. A failed check goes to Refuse, which does not return, so
 * no caller receives a partly written module.
 */
#include "formats/xm_writer.h"

#include <cstdio>

#include "base/little_endian.h"
#include "base/program_end.h"

extern "C" char* program_invocation_short_name;

namespace xm {

namespace {

// The 4-byte size, eight 16-bit fields and the 256-byte order table: 4 + 16 + 256 = 276.
constexpr uint32_t SongHeaderSize = 276;  // counted from the size field itself
constexpr uint32_t PatternHeaderSize = 9;
constexpr uint32_t InstrumentHeaderSize = 263;
constexpr uint32_t SampleHeaderSize = 40;
constexpr uint8_t SixteenBit = 0x10;

// A module the format cannot hold is the caller's mistake: say which, and end.
[[noreturn]] void Refuse(const char* what) {
  std::fprintf(stderr, "%s: the module cannot be written: %s\n", program_invocation_short_name, what);
  EndProgram(1);
}

// Text padded with zeros to width; longer text is cut.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) PutLe8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Each cell is a flag byte naming the fields that follow; empty fields are left out.
std::vector<uint8_t> PackCells(const Pattern& pattern) {
  std::vector<uint8_t> data;
  for (const Cell& cell : pattern.cells) {
    const uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.param};
    // Bit 7 marks this as a flag byte and not a plain note; bits 0 to 4 follow the order of
    // fields. Note 49 with instrument 1 packs to 0x83, 49, 1, and an empty cell to the single byte
    // 0x80.
    uint8_t flags = 0x80;
    for (int i = 0; i < 5; ++i) {
      if (fields[i] != 0) flags |= static_cast<uint8_t>(1 << i);
    }
    PutLe8(data, flags);
    for (int i = 0; i < 5; ++i) {
      if (fields[i] != 0) PutLe8(data, fields[i]);
    }
  }
  return data;
}

void PutEnvelope(std::vector<uint8_t>& out, const Envelope& envelope) {
  // All 12 points go out, 48 bytes in total, because the instrument header has a fixed size;
  // points the envelope lacks are written as zeros.
  for (size_t i = 0; i < 12; ++i) {
    const EnvelopePoint point = i < envelope.points.size() ? envelope.points[i] : EnvelopePoint{0, 0};
    PutLe16(out, point.tick);
    PutLe16(out, point.value);
  }
}

void PutInstrument(std::vector<uint8_t>& out, const Instrument& instrument) {
  const Sample& sample = instrument.sample;
  const Envelope& volume = instrument.volume;
  if (volume.points.size() > 12) Refuse("an envelope has more than 12 points");
  if (!volume.points.empty() && volume.points[0].tick != 0) Refuse("an envelope does not start at tick 0");
  if (sample.loop != Loop::None && (sample.loopLength == 0 || sample.loopStart + sample.loopLength > sample.frames.size())) {
    Refuse("a sample loop reaches past the sample's end");
  }
  PutLe32(out, InstrumentHeaderSize);
  PutText(out, instrument.name, 22);
  PutLe8(out, 0);   // type
  PutLe16(out, 1);  // one sample
  PutLe32(out, SampleHeaderSize);
  for (int note = 0; note < 96; ++note) PutLe8(out, 0);  // every note plays sample 0
  PutEnvelope(out, volume);
  PutEnvelope(out, Envelope{});  // no panning envelope
  PutLe8(out, static_cast<uint32_t>(volume.points.size()));
  PutLe8(out, 0);
  // Sustain -1 is written as 0, just like a sustain at point 0; bit 1 of the envelope flags below
  // tells the two apart.
  PutLe8(out, volume.sustain < 0 ? 0 : static_cast<uint32_t>(volume.sustain));
  PutLe8(out, 0);  // volume loop start and end: unused
  PutLe8(out, 0);
  PutLe8(out, 0);  // panning sustain, loop start and end
  PutLe8(out, 0);
  PutLe8(out, 0);
  // Bit 0 turns the envelope on and bit 1 its sustain: points with sustain -1 give 1, with sustain
  // 0 they give 3.
  PutLe8(out, (volume.points.empty() ? 0 : 1) | (volume.sustain < 0 ? 0 : 2));
  PutLe8(out, 0);  // panning envelope off
  PutLe8(out, 0);  // vibrato type: sine
  PutLe8(out, instrument.vibratoSweep);
  PutLe8(out, instrument.vibratoDepth);
  PutLe8(out, instrument.vibratoRate);
  PutLe16(out, instrument.fadeout);
  for (int i = 0; i < 22; ++i) PutLe8(out, 0);  // reserved

  // Lengths and loop points of 16-bit samples are counted in bytes.
  PutLe32(out, static_cast<uint32_t>(sample.frames.size() * 2));
  PutLe32(out, sample.loop == Loop::None ? 0 : sample.loopStart * 2);
  PutLe32(out, sample.loop == Loop::None ? 0 : sample.loopLength * 2);
  PutLe8(out, sample.volume);
  PutLe8(out, static_cast<uint8_t>(sample.finetune));
  // The loop kind sits in the low bits beside the 16-bit mark, so a forward loop gives 0x11.
  PutLe8(out, static_cast<uint8_t>(sample.loop) | SixteenBit);
  PutLe8(out, sample.panning);
  PutLe8(out, static_cast<uint8_t>(sample.relativeNote));
  PutLe8(out, 0);  // reserved (no compression)
  PutText(out, instrument.name, 22);

  // Sample data is stored as differences from the previous frame.
  int16_t previous = 0;
  for (int16_t frame : sample.frames) {
    // Unsigned arithmetic lets the difference wrap at 16 bits, and a reader that adds the same way
    // gets the frame back: a step from 32767 to -32768 is stored as 1.
    PutLe16(out, static_cast<uint16_t>(static_cast<uint16_t>(frame) - static_cast<uint16_t>(previous)));
    previous = frame;
  }
}

}  // namespace

std::vector<uint8_t> WriteModule(const Module& module) {
  if (module.channels == 0 || module.channels > 32 || module.channels % 2 != 0) Refuse("channels must be 2, 4, ... 32");
  if (module.orders.empty() || module.orders.size() > 256) Refuse("the order list must hold 1 to 256 entries");
  if (module.patterns.empty() || module.patterns.size() > 256) Refuse("there must be 1 to 256 patterns");
  if (module.instruments.size() > 128) Refuse("there are more than 128 instruments");
  for (uint8_t order : module.orders) {
    if (order >= module.patterns.size()) Refuse("an order names a missing pattern");
  }

  std::vector<uint8_t> out;
  PutText(out, "Extended Module: ", 17);
  PutText(out, module.name, 20);
  PutLe8(out, 0x1A);
  PutText(out, "Vesper make-content", 20);
  PutLe16(out, 0x0104);
  PutLe32(out, SongHeaderSize);
  PutLe16(out, static_cast<uint32_t>(module.orders.size()));
  PutLe16(out, 0);  // restart position
  PutLe16(out, module.channels);
  PutLe16(out, static_cast<uint32_t>(module.patterns.size()));
  PutLe16(out, static_cast<uint32_t>(module.instruments.size()));
  PutLe16(out, 1);  // linear frequency table
  PutLe16(out, module.speed);
  PutLe16(out, module.bpm);
  // The table keeps its 256 bytes however short the order list is; the count written above says
  // how many entries are used.
  for (size_t i = 0; i < 256; ++i) PutLe8(out, i < module.orders.size() ? module.orders[i] : 0);

  for (const Pattern& pattern : module.patterns) {
    if (pattern.rows == 0 || pattern.rows > 256) Refuse("a pattern must have 1 to 256 rows");
    // Packed cells carry no row or channel number, so a reader places them by counting alone.
    if (pattern.cells.size() != static_cast<size_t>(pattern.rows) * module.channels) {
      Refuse("a pattern's cells do not fill its rows and channels");
    }
    const std::vector<uint8_t> data = PackCells(pattern);
    if (data.size() > 0xFFFF) Refuse("a packed pattern is larger than 65535 bytes");
    PutLe32(out, PatternHeaderSize);
    PutLe8(out, 0);  // packing type
    PutLe16(out, pattern.rows);
    PutLe16(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  for (const Instrument& instrument : module.instruments) PutInstrument(out, instrument);
  return out;
}

}  // namespace xm
