/*
 * Reads little-endian values from a buffer in memory and keeps the position, the limit and the
 * current records in the one ChunkReader. StartChunkReader has to come first; each read then goes
 * through Take or ReadName, which check the bytes left before moving on. The first failure is
 * recorded and moves the position to the limit, after which reads return zero, so callers may read
 * several values and test for an error once.
 */
#include "formats/chunk_reader.h"

#include <cstring>

#include "formats/chunk_ids.h"
#include "formats/model_error.h"

ChunkReaderState ChunkReader;

void StartChunkReader(const uint8_t* buffer, uint32_t size, Model* model) {
  ChunkReader.buffer = buffer;
  ChunkReader.size = size;
  ChunkReader.position = 0;
  // Reads are checked against limit, not size; at the start the two are equal.
  ChunkReader.limit = size;
  ChunkReader.model = model;
  // The current records belong to the model being read; those of an earlier
  // (perhaps freed) model must never receive data.
  ChunkReader.object = nullptr;
  ChunkReader.camera = nullptr;
  ChunkReader.light = nullptr;
  ChunkReader.material = nullptr;
  ChunkReader.track = nullptr;
}

uint32_t ChunkBytesLeft() {
  // Gives 0 when the position is at or past the limit, where the unsigned subtraction would wrap
  // to a huge number.
  return ChunkReader.position < ChunkReader.limit ? ChunkReader.limit - ChunkReader.position : 0;
}

void FailCorruptChunk() {
  // An error already set is kept, so the first cause is the one reported.
  if (!ModelErrorPending()) SetModelError(ModelErrorCorrupt);
  ChunkReader.position = ChunkReader.limit;
}

void FailNoMemory() {
  if (!ModelErrorPending()) SetModelError(ModelErrorNoMemory);
  ChunkReader.position = ChunkReader.limit;
}

bool CheckRecordCreated(const void* record, uint16_t count) {
  if (record != nullptr) return true;
  // The counts are 16 bits wide. At 0xFFFF no further record can be counted, which is blamed on
  // the file; at a lower count the missing record means memory ran out.
  if (count == 0xFFFF) {
    FailCorruptChunk();
  } else {
    FailNoMemory();
  }
  return false;
}

namespace {

// The offset of count bytes to read, or null after a failure.
const uint8_t* Take(uint32_t count) {
  if (ModelErrorPending()) return nullptr;
  if (ChunkBytesLeft() < count) {
    FailCorruptChunk();
    return nullptr;
  }
  const uint8_t* bytes = ChunkReader.buffer + ChunkReader.position;
  ChunkReader.position += count;
  return bytes;
}

}  // namespace

uint8_t ReadByte() {
  const uint8_t* bytes = Take(1);
  return bytes != nullptr ? bytes[0] : 0;
}

uint16_t ReadWord() {
  const uint8_t* bytes = Take(2);
  // The low byte comes first: 0x34 0x12 gives 0x1234.
  return bytes != nullptr ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8) : 0;
}

uint32_t ReadDword() {
  const uint8_t* bytes = Take(4);
  if (bytes == nullptr) return 0;
  // Each byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would not fit a
  // signed int.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

float ReadSingle() {
  uint32_t bits = ReadDword();
  float value;
  // Copies the bit pattern without converting it: 0x3F800000 becomes 1.0.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Reads a zero-terminated name. The buffer holds "$DUMMY$" when the name is empty or reading
// fails; only a failure returns false.
bool ReadName(char (&name)[ChunkNameLength + 1]) {
  std::strcpy(name, "$DUMMY$");
  if (ModelErrorPending()) return false;
  uint32_t left = ChunkBytesLeft();
  const uint8_t* start = ChunkReader.buffer + ChunkReader.position;
  const void* zero = left > 0 ? std::memchr(start, 0, left) : nullptr;
  if (zero == nullptr) {
    FailCorruptChunk();
    return false;
  }
  size_t length = static_cast<const uint8_t*>(zero) - start;
  // Moves past the whole name and its zero before the length is cut, so an overlong name does not
  // leave its tail to be read as the next value.
  ChunkReader.position += static_cast<uint32_t>(length + 1);
  if (length == 0) return true;
  if (length > ChunkNameLength) length = ChunkNameLength;
  std::memcpy(name, start, length);
  name[length] = '\0';
  return true;
}

// File values 1, 2, 3 end up as the triple 1, 3, 2.
void ReadExchangedTriple(float (&triple)[3]) {
  for (const int component : TripleFileOrder) triple[component] = ReadSingle();
}
