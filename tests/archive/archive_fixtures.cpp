/*
 * Builds the input of the archive tests in memory: contents, DEFLATE streams, ZIP local headers
 * and whole datafiles. Stored and Deflated turn content into an entry with its true sizes and
 * checksum; a test may then falsify a field, since LocalHeader writes the fields as they stand
 * without comparing them with the data. ZipOf strings such headers together and MakeDatafile
 * scrambles a payload behind a signature. A listener registered before main also gives each test a
 * working folder of its own.
 */
#include "archive_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "archive/datafile.h"
#include "archive/scramble.h"
#include "base/little_endian.h"
#include "support/scratch_dir.h"

namespace archivetest {

// A xorshift generator, whose state would stay 0 once it was 0. The multiplier is odd, so exactly
// one seed leads there, and the added 12345 keeps seed 0 from being that one.
Bytes NoiseBytes(size_t size, uint32_t seed) {
  Bytes bytes(size);
  uint32_t state = seed * 2654435761u + 12345;
  for (uint8_t& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

Bytes TextBytes(size_t size) {
  static const char* const Words[] = {"evening ", "star ", "tracker ", "pattern ", "frame ", "buffer ", "\n"};
  Bytes bytes;
  for (uint32_t i = 0; bytes.size() < size; ++i) {
    // The index works out as i / 5 % 7, so each word comes five times in a row: i from 0 to 4
    // gives "evening ", 5 to 9 "star ".
    const char* word = Words[(i * 7 + i / 5) % 7];
    bytes.insert(bytes.end(), word, word + std::strlen(word));
  }
  bytes.resize(size);
  return bytes;
}

Bytes RawDeflate(const Bytes& content, int level) {
  z_stream stream{};
  // Negative window bits make zlib leave out its own header and trailer, as ZIP entries need.
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  Bytes packed(deflateBound(&stream, static_cast<uLong>(content.size())));
  stream.next_in = const_cast<Bytef*>(content.data());
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// The loop body runs before its test, so empty content still gives one block of length 0. 70000
// bytes give blocks of 65535 and 4465, each behind 5 header bytes.
Bytes StoredBlocks(const Bytes& content, bool finalBlock) {
  Bytes out;
  size_t offset = 0;
  do {
    const size_t length = std::min<size_t>(65535, content.size() - offset);
    const bool last = offset + length == content.size();
    out.push_back(last && finalBlock ? 1 : 0);  // BFINAL, BTYPE 00, then the byte boundary
    PutLe16(out, static_cast<uint32_t>(length));
    PutLe16(out, static_cast<uint32_t>(~length & 0xFFFF));
    out.insert(out.end(), content.begin() + static_cast<long>(offset), content.begin() + static_cast<long>(offset + length));
    offset += length;
  } while (offset < content.size());
  return out;
}

void BitWriter::Put(uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    // used is 0 both before the first bit and after a byte is filled, so a new byte is begun only
    // when a bit is there to go into it.
    if (used == 0) bytes.push_back(0);
    if ((value >> i) & 1) bytes.back() = static_cast<uint8_t>(bytes.back() | (1 << used));
    used = (used + 1) % 8;
  }
}

void BitWriter::PutCode(uint32_t code, int length) {
  for (int i = length - 1; i >= 0; --i) Put((code >> i) & 1, 1);
}

uint32_t Crc32(const Bytes& bytes) {
  return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

FixtureEntry Stored(const std::string& name, const Bytes& content) {
  FixtureEntry entry;
  entry.name = name;
  entry.method = 0;
  entry.data = content;
  entry.compressedSize = static_cast<uint32_t>(content.size());
  entry.uncompressedSize = static_cast<uint32_t>(content.size());
  entry.crc = Crc32(content);
  return entry;
}

FixtureEntry Deflated(const std::string& name, const Bytes& content) {
  // Size and checksum stay those of the plain content; only what describes the packed bytes is
  // replaced.
  FixtureEntry entry = Stored(name, content);
  entry.method = 8;
  entry.data = RawDeflate(content);
  entry.compressedSize = static_cast<uint32_t>(entry.data.size());
  return entry;
}

Bytes LocalHeader(const FixtureEntry& entry) {
  Bytes out;
  PutLe32(out, 0x04034B50);
  PutLe16(out, 20);
  PutLe16(out, entry.flags);
  PutLe16(out, entry.method);
  PutLe32(out, 0);
  PutLe32(out, entry.crc);
  PutLe32(out, entry.compressedSize);
  PutLe32(out, entry.uncompressedSize);
  PutLe16(out, static_cast<uint32_t>(entry.name.size()));
  PutLe16(out, static_cast<uint32_t>(entry.extra.size()));
  out.insert(out.end(), entry.name.begin(), entry.name.end());
  out.insert(out.end(), entry.extra.begin(), entry.extra.end());
  out.insert(out.end(), entry.data.begin(), entry.data.end());
  return out;
}

Bytes ZipOf(const std::vector<FixtureEntry>& entries) {
  Bytes out;
  for (const FixtureEntry& entry : entries) {
    const Bytes header = LocalHeader(entry);
    out.insert(out.end(), header.begin(), header.end());
  }
  // Signature and 42 zero bytes make the 46 bytes of a central directory header without names. It
  // ends the list of entries; an archive without it opens with ArchiveErrorBadHeader.
  PutLe32(out, 0x02014B50);
  out.resize(out.size() + 42, 0);
  return out;
}

Bytes MakeDatafile(const Bytes& payload, uint8_t headerFill) {
  Bytes out(DatafileHeaderSize, headerFill);
  std::memcpy(out.data(), DatafileSignature, DatafileSignatureLength);
  // The scramble position counts from the start of the payload, not of the file.
  for (size_t i = 0; i < payload.size(); ++i) out.push_back(ScrambleByte(payload[i], static_cast<uint32_t>(i)));
  return out;
}

}  // namespace archivetest

namespace {

// The archive layer works with fixed names in the working directory ("temp.dat",
// "hidden.rar"), so every test case gets a folder of its own below the process's
// scratch folder, also when one process runs many cases.
class FolderPerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    const std::filesystem::path folder =
        std::filesystem::path(testsupport::ScratchDir()) / (std::string(test.test_suite_name()) + "." + test.name());
    // A parameterized test has slashes in its name, which ask for nested folders; this call makes
    // them all.
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
  }
  void OnTestEnd(const testing::TestInfo&) override { std::filesystem::current_path(testsupport::ScratchDir()); }
};

// Initialized before main, so the listener is in place for the first test. GoogleTest owns it from
// Append on and deletes it.
const bool FolderPerTestInstalled = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FolderPerTest);
  return true;
}();

}  // namespace
