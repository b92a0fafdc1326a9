// InflateRange against zlib's own raw inflate of the same stream. The input is a
// 10-byte request followed by the stream: skip (below 2^17), count (below 2^16) and how
// far the stated compressed size falls short of the stream. The decoder may read in
// 4096-byte chunks while it has read no more than the compressed size + 2 bytes; zlib
// gets exactly those bytes in one piece, and the delivered range, the result and the
// stop at a window boundary must agree with what zlib made of them.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/inflate_range.h"
#include "fuzz_check.h"

namespace {

constexpr uint32_t RequestSize = 10;
constexpr uint32_t WindowSize = 32768;
constexpr uint32_t ChunkSize = 4096;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

enum class Ending { Complete, Invalid, Exhausted };

// The most output the reference needs: the window boundary after the longest range.
constexpr size_t LongestReference = (0x1FFFF + 0xFFFF) / WindowSize * WindowSize + WindowSize;
uint8_t ReferenceOutput[LongestReference];

struct Reference {
  size_t length;  // bytes in ReferenceOutput, at most the limit
  Ending ending;  // how zlib stopped; Exhausted also when it stopped at the limit
};

// zlib's raw inflate of the whole input, stopping once limit bytes are out.
Reference InflateWithZlib(const uint8_t* stream, size_t size, size_t limit) {
  FUZZ_CHECK(limit <= LongestReference);
  Reference reference{0, Ending::Exhausted};
  z_stream z{};
  FUZZ_CHECK(inflateInit2(&z, -15) == Z_OK);
  z.next_in = const_cast<Bytef*>(stream);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = ReferenceOutput;
  z.avail_out = static_cast<uInt>(limit);
  int status = Z_OK;
  while (status == Z_OK && z.avail_out > 0) status = inflate(&z, Z_NO_FLUSH);
  if (status == Z_STREAM_END) reference.ending = Ending::Complete;
  if (status == Z_DATA_ERROR) reference.ending = Ending::Invalid;
  FUZZ_CHECK(status != Z_MEM_ERROR && status != Z_STREAM_ERROR);
  reference.length = z.total_out;
  inflateEnd(&z);
  return reference;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < RequestSize) return 0;
  // Ranges that reach into the seventh window at most keep every buffer small, so
  // that the sanitizer's allocator reuses them instead of mapping fresh pages.
  const uint32_t skip = Le32(data) & 0x1FFFF;
  const uint32_t count = Le32(data + 4) & 0xFFFF;
  const uint8_t* stream = data + RequestSize;
  const uint32_t streamSize = static_cast<uint32_t>(size - RequestSize);
  const uint32_t shortfall = static_cast<uint32_t>(data[8] | (data[9] << 8));
  const uint32_t compressedSize = shortfall < streamSize ? streamSize - shortfall : 0;

  // The chunks read while no more than compressedSize + 2 bytes were in.
  const uint64_t chunks = (uint64_t{compressedSize} + 2) / ChunkSize + 1;
  const size_t readable = chunks * ChunkSize < streamSize ? chunks * ChunkSize : streamSize;

  // The range is handed over window by window: it completes at the first window
  // boundary at or past its end (an empty range at the first one), or at the end.
  const uint64_t rangeEnd = uint64_t{skip} + count;
  const uint64_t completingBoundary = count == 0 ? WindowSize : (rangeEnd + WindowSize - 1) / WindowSize * WindowSize;
  const Reference reference = InflateWithZlib(stream, readable, completingBoundary);

  // Only the output of whole windows reaches the range unless the stream ends, and
  // a fault is reported unless a window boundary completed the range before it.
  uint64_t handedOver = reference.length;
  int32_t expectedResult = 0;
  if (reference.ending != Ending::Complete) {
    handedOver = handedOver / WindowSize * WindowSize;
    if (handedOver < completingBoundary) {
      expectedResult = reference.ending == Ending::Invalid ? InflateInvalidData : InflateInputExhausted;
    }
  }
  const uint64_t end = rangeEnd < handedOver ? rangeEnd : handedOver;
  const uint32_t expectedDelivered = end > skip ? static_cast<uint32_t>(end - skip) : 0;

  std::vector<uint8_t> archive(stream, stream + streamSize);
  archive.reserve(1);  // an empty stream still needs an address to count as open
  std::vector<uint8_t> destination(count);
  const InflateOutcome outcome = InflateRange(ArchiveFileInMemory(archive.data(), archive.size(), "fuzz.bin"), 0,
                                              compressedSize, skip, count, destination.data());
  FUZZ_CHECK(outcome.result == expectedResult);
  FUZZ_CHECK(outcome.delivered == expectedDelivered);
  if (expectedDelivered > 0) {
    FUZZ_CHECK(std::memcmp(destination.data(), ReferenceOutput + skip, expectedDelivered) == 0);
  }
  return 0;
}
