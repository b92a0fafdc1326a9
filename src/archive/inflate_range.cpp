#include "archive/inflate_range.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "base/io_error.h"

namespace {

constexpr uint32_t WindowSize = 32768;
constexpr uint32_t InputChunkSize = 4096;

// One decode at a time: the input buffer is program-wide.
uint8_t InputBuffer[InputChunkSize];

struct OutputRange {
  uint64_t position;  // output bytes handed over so far
  uint32_t skip;
  uint32_t count;
  uint32_t delivered;
  uint8_t* destination;
};

// Hands freshly decoded window bytes to the range; true once the range is complete.
bool HandOver(OutputRange& range, const uint8_t* bytes, uint32_t length) {
  const uint64_t start = range.position;
  const uint64_t end = start + length;
  range.position = end;
  if (end > range.skip && range.delivered < range.count) {
    const uint64_t from = std::max<uint64_t>(start, range.skip);
    const uint64_t wanted = range.count - range.delivered;
    const uint64_t copied = std::min<uint64_t>(end - from, wanted);
    std::memcpy(range.destination + range.delivered, bytes + (from - start), copied);
    range.delivered += static_cast<uint32_t>(copied);
  }
  return range.delivered == range.count;
}

}  // namespace

InflateOutcome InflateRange(const ArchiveFile& file, uint32_t dataOffset, uint32_t compressedSize, uint32_t skip,
                            uint32_t count, uint8_t* destination) {
  uint8_t* window = new (std::nothrow) uint8_t[WindowSize];
  if (window == nullptr) return {InflateNoMemory, 0};

  if (!ArchiveFileIsOpen(file)) {
    delete[] window;
    FailFile(file.path, "cannot position the archive file to decode an entry: the archive is closed");
  }

  z_stream stream{};
  const int initStatus = inflateInit2(&stream, -15);  // raw DEFLATE, no zlib or gzip wrapper
  if (initStatus != Z_OK) {
    delete[] window;
    return {initStatus == Z_MEM_ERROR ? InflateNoMemory : InflateInvalidData, 0};
  }

  OutputRange range{0, skip, count, 0, destination};
  uint64_t inputRead = 0;
  bool inputExhausted = false;
  int32_t result = 0;
  stream.next_out = window;
  stream.avail_out = WindowSize;

  for (;;) {
    if (stream.avail_in == 0 && !inputExhausted) {
      // Reading up to a chunk past the entry is harmless; beyond that the input is spent.
      int64_t got = 0;
      if (inputRead <= static_cast<uint64_t>(compressedSize) + 2) {
        got = ReadArchiveBytes(file, uint64_t{dataOffset} + inputRead, InputBuffer, InputChunkSize);
      }
      if (got <= 0) {
        inputExhausted = true;
      } else {
        stream.next_in = InputBuffer;
        stream.avail_in = static_cast<uInt>(got);
        inputRead += static_cast<uint64_t>(got);
      }
    }

    const int status = inflate(&stream, Z_NO_FLUSH);

    // A full window goes to the range before anything found after it counts.
    const bool windowFull = stream.avail_out == 0;
    if (windowFull) {
      if (HandOver(range, window, WindowSize)) break;
      stream.next_out = window;
      stream.avail_out = WindowSize;
    }
    if (status == Z_STREAM_END) {
      HandOver(range, window, WindowSize - stream.avail_out);
      break;
    }
    if (status == Z_MEM_ERROR) {
      result = InflateNoMemory;
      break;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
      result = InflateInvalidData;
      break;
    }
    if (!windowFull && stream.avail_in == 0 && inputExhausted) {
      result = InflateInputExhausted;
      break;
    }
  }

  inflateEnd(&stream);
  delete[] window;
  return {result, range.delivered};
}
