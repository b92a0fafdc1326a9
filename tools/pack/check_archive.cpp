/*
 * Lists a ZIP archive held in memory with the show's own archive reader and returns the first
 * reason why the show could not read it, or an empty string. Header faults are looked for first,
 * then the error that stopped the listing, then sizes that the data cannot give. The archive is
 * forgotten only after the message has been built, since the message draws on its entries.
 */
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "pack_tool.h"

namespace {

constexpr uint32_t FlagEncrypted = 0x0001;
constexpr uint32_t FlagDataDescriptor = 0x0008;
// In ZIP a 32-bit size with all bits set says that the real size stands in a ZIP64 extra field.
constexpr uint32_t Zip64SizeMarker = 0xFFFFFFFF;

// What the header of one listed entry asks for that the show cannot do; empty when nothing.
std::string HeaderFault(const ArchiveEntry& entry) {
  // All faults of the entry are gathered, so one message names them together.
  std::vector<std::string> faults;
  if ((entry.flags & FlagEncrypted) != 0) faults.push_back("is encrypted");
  if ((entry.flags & FlagDataDescriptor) != 0) {
    faults.push_back("keeps its sizes in a data descriptor after its data (as zip writing to a pipe does)");
  }
  if (entry.compressedSize == Zip64SizeMarker || entry.uncompressedSize == Zip64SizeMarker) {
    faults.push_back("has ZIP64 sizes (0xFFFFFFFF in its local header)");
  }
  if (entry.method != ArchiveMethodStored && entry.method != ArchiveMethodDeflated) {
    faults.push_back("is compressed with " + MethodName(entry.method) + " (the show reads stored and deflated)");
  }
  std::string fault;
  // Three faults join as "a, b and c", two as "a and b".
  for (size_t i = 0; i < faults.size(); ++i) fault += (i == 0 ? "" : i + 1 == faults.size() ? " and " : ", ") + faults[i];
  return fault;
}

// A stated size that the entry's data cannot give; empty when it can.
std::string SizeFault(const Archive* archive, const ArchiveEntry& entry) {
  OpenEntry* open = EntryOpenListed(archive, &entry);
  const bool possible = EntrySizePossible(open);
  EntryClose(open);
  // The reader alone decides whether the size is possible; the tests below only choose the words
  // for a refusal.
  if (possible) return "";
  const std::string size = std::to_string(entry.uncompressedSize);
  const std::string compressed = std::to_string(entry.compressedSize);
  if (entry.method == ArchiveMethodStored && entry.uncompressedSize != entry.compressedSize) {
    return "is stored in " + compressed + " bytes but claims " + size;
  }
  // Added in 64 bits, because two large 32-bit values could wrap round to a small sum and seem to
  // fit.
  if (uint64_t{entry.dataOffset} + entry.compressedSize > archive->file.size) {
    return "claims " + compressed + " bytes of data that run past the end of the archive";
  }
  return "claims " + size + " bytes from " + compressed + " compressed bytes, more than deflate can give";
}

std::string Named(const ArchiveEntry& entry, const std::string& why) {
  return "entry " + QuoteEntryName(entry.name, entry.nameLength) + " " + why;
}

}  // namespace

std::string ShowReadingFault(const std::vector<uint8_t>& zip) {
  const Archive* archive = ArchiveOpenMemory(zip.data(), static_cast<uint32_t>(zip.size()), "archive");
  if (archive == nullptr) return "no memory to list the archive";
  // Copied at once, because ArchiveError is shared and later calls to the reader may change it.
  const int32_t listingError = ArchiveError;
  std::string fault;
  // A header the show cannot follow tells best why a listing stopped; then the
  // listing itself, then sizes (a cut archive leaves its last entry short).
  for (const ArchiveEntry* entry = archive->firstEntry; entry != nullptr && fault.empty(); entry = entry->next) {
    const std::string why = HeaderFault(*entry);
    if (!why.empty()) fault = Named(*entry, why);
  }
  // Reached with an empty fault only when each entry listed before the stop has a readable header.
  if (fault.empty() && listingError != 0) fault = DescribeListingFault(archive, listingError);
  for (const ArchiveEntry* entry = archive->firstEntry; entry != nullptr && fault.empty(); entry = entry->next) {
    const std::string why = SizeFault(archive, *entry);
    if (!why.empty()) fault = Named(*entry, why);
  }
  ArchiveForgetAll();
  return fault;
}
