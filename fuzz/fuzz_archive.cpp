// The datafile and the ZIP reader as the show uses them, over memory: a datafile
// (an input that starts with the signature) is unscrambled first, anything else is
// taken as the archive itself. Every listed entry whose stated size its data can
// give is read whole, then again in three pieces, which must give the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "fuzz_check.h"

namespace {

struct Read {
  std::vector<uint8_t> bytes;
  int32_t error;
};

Read ReadWhole(const Archive* archive, const ArchiveEntry* listed, uint32_t size) {
  Read read{std::vector<uint8_t>(size), 0};
  OpenEntry* entry = EntryOpenListed(archive, listed);
  FUZZ_CHECK(entry != nullptr);
  const uint32_t got = EntryRead(entry, read.bytes.data(), size);
  read.error = ArchiveError;
  FUZZ_CHECK(got <= size);
  read.bytes.resize(got);
  EntryClose(entry);
  FUZZ_CHECK(ArchiveError == 0);
  return read;
}

Read ReadInPieces(const Archive* archive, const ArchiveEntry* listed, uint32_t size) {
  Read read{{}, 0};
  OpenEntry* entry = EntryOpenListed(archive, listed);
  FUZZ_CHECK(entry != nullptr);
  const uint32_t piece = size / 3 + 1;
  std::vector<uint8_t> buffer(piece);
  for (int reads = 0; reads < 4; ++reads) {
    const uint32_t got = EntryRead(entry, buffer.data(), piece);
    FUZZ_CHECK(got <= piece);
    if (ArchiveError != 0) {
      read.error = ArchiveError;
      break;
    }
    if (got == 0) break;
    read.bytes.insert(read.bytes.end(), buffer.begin(), buffer.begin() + got);
  }
  EntryClose(entry);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > DatafileCapacity) return 0;
  std::vector<uint8_t> input(data, data + size);
  const uint8_t* archiveBytes = input.data();
  uint32_t archiveSize = static_cast<uint32_t>(size);
  if (size >= DatafileSignatureLength && std::memcmp(data, DatafileSignature, DatafileSignatureLength) == 0) {
    const DatafilePayload payload = UnpackDatafileInMemory(input.data(), archiveSize);
    FUZZ_CHECK(payload.signatureValid == (size >= DatafileHeaderSize));
    FUZZ_CHECK(payload.size == (size >= DatafileHeaderSize ? size - DatafileHeaderSize : 0));
    archiveBytes = payload.bytes;
    archiveSize = payload.size;
  }

  Archive* archive = ArchiveOpenMemory(archiveBytes, archiveSize, "fuzz.zip");
  FUZZ_CHECK(archive != nullptr);
  for (const ArchiveEntry* listed = archive->firstEntry; listed != nullptr; listed = listed->next) {
    FUZZ_CHECK(listed->nameLength <= 255 && listed->name[listed->nameLength] == '\0');
    FUZZ_CHECK(listed->dataOffset <= archiveSize);
    OpenEntry* entry = EntryOpenListed(archive, listed);
    FUZZ_CHECK(entry != nullptr);
    const uint32_t size = EntrySize(entry);
    const bool possible = EntrySizePossible(entry);
    EntryClose(entry);
    // What ArchiveExtract would hold; at most 1032 bytes for each byte of the input.
    if (!possible) continue;
    FUZZ_CHECK(size <= uint64_t{archiveSize} * 1032);
    const Read whole = ReadWhole(archive, listed, size);
    const Read pieces = ReadInPieces(archive, listed, size);
    if (whole.error == 0) {
      FUZZ_CHECK(pieces.error == 0);
      FUZZ_CHECK(pieces.bytes == whole.bytes);
    }
  }
  ArchiveClose(archive);
  FUZZ_CHECK(ArchiveError == 0);
  ArchiveForgetAll();
  return 0;
}
