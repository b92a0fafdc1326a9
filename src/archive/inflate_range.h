#pragma once
// Decodes a range of one deflated archive entry straight from the open archive
// (a file, or an archive held in memory): always from the entry's first compressed
// byte, dropping the output before skip, delivering the next count bytes and
// stopping once they are delivered.
#include <cstdint>

#include "archive/archive_file.h"

constexpr int32_t InflateInputExhausted = -2;
constexpr int32_t InflateInvalidData = -3;
constexpr int32_t InflateNoMemory = -4;

struct InflateOutcome {
  int32_t result;      // 0, or one of the Inflate* codes above
  uint32_t delivered;  // bytes written to the destination
};

// Output passes through a 32768-byte window; the range step sees the window only when
// it is full and once after the final block, so decoding runs on to the end of the
// window in which the range completes. Result 0 also when the final block ends first.
// Positioning a closed archive is the one step that ends the program.
InflateOutcome InflateRange(const ArchiveFile& file, uint32_t dataOffset, uint32_t compressedSize, uint32_t skip,
                            uint32_t count, uint8_t* destination);
