#pragma once
// Byte-level fixtures for the archive tests: ZIP local headers written by hand,
// raw DEFLATE streams (from zlib, or bit by bit), and datafiles around them.
#include <cstdint>
#include <string>
#include <vector>

namespace archivetest {

using Bytes = std::vector<uint8_t>;

// Reproducible bytes that deflate cannot shrink, and text that it shrinks well.
Bytes NoiseBytes(size_t size, uint32_t seed);
Bytes TextBytes(size_t size);

Bytes RawDeflate(const Bytes& content, int level = 9);
// Stored blocks of at most 65535 bytes; the last one is final only if finalBlock is set.
Bytes StoredBlocks(const Bytes& content, bool finalBlock);

// DEFLATE bits, least significant first.
struct BitWriter {
  Bytes bytes;
  int used = 0;  // bits used in the last byte
  void Put(uint32_t value, int count);
  // Huffman codes go most significant bit first.
  void PutCode(uint32_t code, int length);
};

struct FixtureEntry {
  std::string name;
  uint16_t method = 0;
  uint16_t flags = 0;
  Bytes data;  // as stored in the archive
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint32_t crc = 0;
  Bytes extra;
};

FixtureEntry Stored(const std::string& name, const Bytes& content);
FixtureEntry Deflated(const std::string& name, const Bytes& content);

Bytes LocalHeader(const FixtureEntry& entry);  // header, name, extra field and data
// The entries' local headers followed by a central directory header's signature.
Bytes ZipOf(const std::vector<FixtureEntry>& entries);

// Signature, 19 header bytes of fill and the scrambled payload.
Bytes MakeDatafile(const Bytes& payload, uint8_t headerFill = 0);

uint32_t Crc32(const Bytes& bytes);

}  // namespace archivetest
