#pragma once
// The table of 3DS chunk ids the reader knows, and the walk over a chunk tree.
#include <cstdint>

// A handler reads one chunk's payload; it gets the nesting level and the
// offset where the chunk ends.
using ChunkHandler = void (*)(uint32_t level, uint32_t end);

struct ChunkLookUp {
  bool known;
  const char* name;      // "Unknown" for ids the table does not hold
  ChunkHandler handler;  // null when the chunk's children are simply walked
};

// Ids below 0x0010 and ids not in the table are not known.
ChunkLookUp LookUpChunk(uint16_t id);

// Walks the chunks from the reader's position up to end, at one nesting
// level (0 is the top of the file, where only "Main" chunks are allowed).
// Known chunks go to their handler or have their children walked; unknown
// ones are skipped. A chunk of length 0 ends the level.
void WalkChunks(uint32_t level, uint32_t end);
