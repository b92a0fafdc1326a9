#pragma once
// The 3DS chunk reader's state and its primitive reads. One file is read at
// a time from a memory buffer; every read stays inside the chunk being read
// (limit). A read that would pass it sets error code 6, returns 0 and leaves
// the position at the limit, so that the walk stops there.
#include <cstdint>

#include "formats/model.h"

// Longest name kept from the file before it is cut to a record's field.
constexpr int ChunkNameLength = 255;

struct ChunkReaderState {
  const uint8_t* buffer;  // the file's contents, owned by LoadModel
  uint32_t size;
  uint32_t position;  // offset of the next byte to read
  uint32_t limit;     // end of the chunk being read
  Model* model;
  // The records that the data chunks that follow belong to: the last created of each kind.
  ModelObject* object;
  ModelCamera* camera;
  ModelLight* light;
  ModelMaterial* material;
  ModelTrack* track;
  uint8_t trackKind;  // kind of the next node track
  // These three keep their values from one file to the next until overwritten.
  char objectName[ChunkNameLength + 1];  // from the last "Object block"
  uint8_t lastColour[4];                 // red, green, blue, 0 from the last "RGB byte color"
  uint16_t lastWord;                     // from the last "WORD value"
};

extern ChunkReaderState ChunkReader;

// Sets the reader up for one file: position 0, limit the file's end, no current records.
void StartChunkReader(const uint8_t* buffer, uint32_t size, Model* model);

// Bytes left before the limit.
uint32_t ChunkBytesLeft();

uint8_t ReadByte();
uint16_t ReadWord();
uint32_t ReadDword();
float ReadSingle();
// Reads the bytes up to and including the next zero byte into name (at most
// 255 kept); an empty name becomes "$DUMMY$". A name without its zero byte
// before the limit is a corrupt file: false, with error code 6.
bool ReadName(char (&name)[ChunkNameLength + 1]);
// Three singles, stored with the second and third exchanged.
void ReadExchangedTriple(float (&triple)[3]);

// Marks the file as inconsistent with itself (error code 6) and stops the walk.
void FailCorruptChunk();

// Stops the walk for lack of memory (error code 4).
void FailNoMemory();

// Checks a record just created for the file: a null record stops the walk,
// as a corrupt file when the record's 16-bit count is already full (count is
// the count after the attempt), otherwise as lack of memory.
bool CheckRecordCreated(const void* record, uint16_t count);
