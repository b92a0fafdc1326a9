/*
 * Lists the entries of ZIP archives and reads them by name. Opening an archive puts it in a
 * registry and walks its local headers into a list. EntryOpen turns a name into an open entry,
 * from a plain disk file first and then from the archives, and EntryRead delivers its bytes in
 * sequence. ArchiveExtract runs open, read and close in one go and writes the result to a file.
 * The registry, the entry slots and ArchiveError are shared without a lock, so calls must not
 * overlap between threads.
 */
#include "archive/archive_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/file_io.h"

// Holds 0, an errno value or one of the reader's own codes. Opening, reading and closing clear it
// first, so a caller must look at it before the next such call.
int32_t ArchiveError = 0;

namespace {

// Signatures are compared after a little-endian read: the bytes 50 4B 03 04 in the file give
// 0x04034B50.
constexpr uint32_t LocalHeaderSignature = 0x04034B50;
constexpr uint32_t CentralHeaderSignature = 0x02014B50;
constexpr uint32_t LocalHeaderSize = 30;
// Sizes the name and extra buffers in ListEntries, so both lengths are checked against it before
// their reads.
constexpr uint32_t LongestName = 255;
constexpr uint32_t Zip64SizeMarker = 0xFFFFFFFF;
// DEFLATE's best is a 258-byte match in two bits of code: 1032 bytes from one compressed byte.
constexpr uint64_t LargestDeflateExpansion = 1032;

// Archives are linked in the order they were opened, which is also the order of search. A closed
// one stays linked until ArchiveForgetAll.
Archive* FirstArchive = nullptr;
Archive* LastArchive = nullptr;

// Open entries live only inside one extraction; a few slots are plenty.
constexpr int OpenEntrySlots = 16;
OpenEntry OpenEntries[OpenEntrySlots];

uint32_t ReadLe16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, since a top byte of 0x80 or more would overflow a signed
// int when moved up by 24.
uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A plain read of a disk file until count bytes or its end; -1 on an I/O failure (errno set).
int64_t ReadDiskFile(int descriptor, void* destination, uint32_t count) {
  uint8_t* bytes = static_cast<uint8_t*>(destination);
  uint32_t done = 0;
  while (done < count) {
    // Reads on from the descriptor's own position, which is how successive EntryRead calls on a
    // disk file follow each other.
    const ssize_t got = read(descriptor, bytes + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return done;
}

// Walks the local headers from offset 0 until the central directory or a fault.
void ListEntries(Archive* archive) {
  const ArchiveFile& file = archive->file;
  uint64_t offset = 0;
  for (;;) {
    uint8_t header[LocalHeaderSize];
    int64_t got = ReadArchiveBytes(file, offset, header, 4);
    if (got < 0) {
      ArchiveError = errno;
      return;
    }
    // A short read leaves part of the header unset, so it becomes 0, which matches neither
    // signature. An empty file therefore ends as a bad header.
    const uint32_t signature = got == 4 ? ReadLe32(header) : 0;
    // The central directory only marks the end here; sizes, methods and names all come from the
    // local headers.
    if (signature == CentralHeaderSignature) return;
    if (signature != LocalHeaderSignature) {
      ArchiveError = ArchiveErrorBadHeader;
      return;
    }

    char name[LongestName];
    got = ReadArchiveBytes(file, offset + 4, header + 4, LocalHeaderSize - 4);
    if (got < 0) {
      ArchiveError = errno;
      return;
    }
    // A header cut off by the end of the file is as broken as a missing one.
    if (got < LocalHeaderSize - 4) {
      ArchiveError = ArchiveErrorBadHeader;
      return;
    }
    const uint32_t nameLength = ReadLe16(header + 26);
    const uint32_t extraLength = ReadLe16(header + 28);
    if (nameLength > LongestName) {
      ArchiveError = ArchiveErrorNameTooLong;
      return;
    }
    got = ReadArchiveBytes(file, offset + LocalHeaderSize, name, nameLength);
    if (got < 0) {
      ArchiveError = errno;
      return;
    }
    if (got < nameLength) {
      ArchiveError = ArchiveErrorBadHeader;
      return;
    }
    if (extraLength > LongestName) {
      ArchiveError = ArchiveErrorNameTooLong;
      return;
    }
    // The extra field is read and dropped: a cut-off one is a broken header as well.
    uint8_t extra[LongestName];
    got = ReadArchiveBytes(file, offset + LocalHeaderSize + nameLength, extra, extraLength);
    if (got < 0) {
      ArchiveError = errno;
      return;
    }
    if (got < extraLength) {
      ArchiveError = ArchiveErrorBadHeader;
      return;
    }

    const uint64_t dataOffset = offset + LocalHeaderSize + nameLength + extraLength;
    // Entries keep their data offset in 32 bits, so a larger one is refused instead of being cut.
    if (dataOffset > UINT32_MAX) {
      ArchiveError = ArchiveErrorBadHeader;
      return;
    }
    const uint32_t compressedSize = ReadLe32(header + 18);
    ArchiveEntry* entry = new (std::nothrow) ArchiveEntry;
    // With no room for the record the entry is dropped and the listing goes on.
    if (entry != nullptr) {
      std::memcpy(entry->name, name, nameLength);
      entry->name[nameLength] = '\0';
      entry->nameLength = nameLength;
      entry->flags = ReadLe16(header + 6);
      entry->method = ReadLe16(header + 8);
      entry->crc32 = ReadLe32(header + 14);
      entry->dataOffset = static_cast<uint32_t>(dataOffset);
      entry->compressedSize = compressedSize;
      entry->uncompressedSize = ReadLe32(header + 22);
      entry->next = nullptr;
      // Appending keeps the archive's order, so of two entries with the same name EntryOpen finds
      // the earlier.
      if (archive->lastEntry != nullptr) {
        archive->lastEntry->next = entry;
      } else {
        archive->firstEntry = entry;
      }
      archive->lastEntry = entry;
    }
    // With a header at 0, a name of 8 bytes, no extra field and 100 compressed bytes, the data
    // starts at 38 and the next header is sought at 138. Each step moves on by at least 30 bytes
    // in 64-bit arithmetic, so the walk cannot loop.
    offset = dataOffset + compressedSize;
  }
}

// Appends an archive to the registry and lists it.
Archive* RegisterArchive(const ArchiveFile& file) {
  Archive* archive = new (std::nothrow) Archive{};
  if (archive == nullptr) return nullptr;
  archive->file = file;
  if (LastArchive != nullptr) {
    LastArchive->next = archive;
  } else {
    FirstArchive = archive;
  }
  LastArchive = archive;
  // A fault in the listing does not undo the opening: the caller gets the archive with the entries
  // found so far, and ArchiveError tells of the fault.
  ListEntries(archive);
  return archive;
}

// Hands out a cleared slot, or null with ArchiveErrorNoMemory when all 16 are in use. The
// descriptor starts at -1 because 0 is a valid one.
OpenEntry* TakeOpenEntrySlot() {
  for (OpenEntry& slot : OpenEntries) {
    if (!slot.open) {
      slot = OpenEntry{};
      slot.open = true;
      slot.descriptor = -1;
      return &slot;
    }
  }
  ArchiveError = ArchiveErrorNoMemory;
  return nullptr;
}

// An ordinary file on disk: not a directory or device, not hidden (a last path
// component starting with "."). "\" counts as a path separator, as in the entry names.
// Returns the open entry, or null with ArchiveError untouched when there is no such file.
OpenEntry* OpenDiskFile(const char* name, bool* found) {
  *found = false;
  char diskName[PATH_MAX];
  const size_t length = std::strlen(name);
  if (length == 0 || length >= sizeof diskName) return nullptr;
  size_t lastComponent = 0;
  for (size_t i = 0; i < length; ++i) {
    diskName[i] = name[i] == '\\' ? '/' : name[i];
    if (diskName[i] == '/') lastComponent = i + 1;
  }
  diskName[length] = '\0';
  // Refuses "data\.cfg", whose last component starts with a dot, and "data\", whose last component
  // is empty.
  if (diskName[lastComponent] == '.' || diskName[lastComponent] == '\0') return nullptr;
  struct stat status;
  // The type is checked before opening, because opening a pipe or device can block or have effects
  // of its own.
  if (stat(diskName, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;

  *found = true;
  // From here on the file counts as found, so a failure to open it is reported by EntryOpen and
  // not hidden by an archive entry of the same name.
  const int descriptor = open(diskName, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    ArchiveError = errno;
    return nullptr;
  }
  struct stat opened;
  if (fstat(descriptor, &opened) != 0 || opened.st_size > static_cast<off_t>(UINT32_MAX)) {
    ArchiveError = opened.st_size > static_cast<off_t>(UINT32_MAX) ? EFBIG : errno;
    close(descriptor);
    return nullptr;
  }
  OpenEntry* entry = TakeOpenEntrySlot();
  if (entry == nullptr) {
    close(descriptor);
    return nullptr;
  }
  entry->onDisk = true;
  entry->descriptor = descriptor;
  entry->diskSize = static_cast<uint32_t>(opened.st_size);
  return entry;
}

// Names compare with "/" as "\" and letters in upper case.
char NormaliseNameByte(char byte) {
  if (byte == '/') return '\\';
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
  return byte;
}

// Compares lengths first, which keeps the loop inside both names. "music/a.xm" matches
// "MUSIC\A.XM".
bool SameEntryName(const char* name, size_t nameLength, const ArchiveEntry& entry) {
  if (nameLength != entry.nameLength) return false;
  for (size_t i = 0; i < nameLength; ++i) {
    if (NormaliseNameByte(name[i]) != NormaliseNameByte(entry.name[i])) return false;
  }
  return true;
}

// Expects count already cut to the rest of the entry by EntryRead. If the archive ends early,
// fewer bytes come back without an error.
uint32_t ReadStored(OpenEntry* entry, void* destination, uint32_t count) {
  const ArchiveFile& file = entry->archive->file;
  if (!ArchiveFileIsOpen(file)) {
    ArchiveError = ArchiveErrorNotOpen;
    return 0;
  }
  // The sum is made in 64 bits, as offset and position together can pass the 32-bit range.
  const int64_t got = ReadArchiveBytes(file, uint64_t{entry->dataOffset} + entry->position, destination, count);
  if (got < 0) {
    ArchiveError = errno;
    return 0;
  }
  entry->position += static_cast<uint32_t>(got);
  return static_cast<uint32_t>(got);
}

uint32_t ReadDeflated(OpenEntry* entry, void* destination, uint32_t count) {
  const InflateOutcome outcome = InflateRange(entry->archive->file, entry->dataOffset, entry->compressedSize,
                                              entry->position, count, static_cast<uint8_t*>(destination));
  // On a decoding error the position stays put, yet the bytes delivered so far are still returned.
  // A caller must check ArchiveError as well as the count.
  if (outcome.result != 0) {
    ArchiveError = outcome.result;
  } else {
    const uint32_t rest = entry->uncompressedSize - entry->position;
    entry->position += outcome.delivered < rest ? outcome.delivered : rest;
  }
  return outcome.delivered;
}

}  // namespace

// The record keeps its own copy of the path for messages, freed in ArchiveForgetAll. A result that
// is not null can still come with ArchiveError set by the listing.
Archive* ArchiveOpen(const char* path) {
  ArchiveError = 0;
  char* pathCopy = strdup(path);
  if (pathCopy == nullptr) {
    ArchiveError = ArchiveErrorNoMemory;
    return nullptr;
  }
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  struct stat status;
  // A folder opens but cannot be read: the first read reports why, as a missing file would.
  uint8_t probe;
  if (descriptor < 0 || fstat(descriptor, &status) != 0 || pread(descriptor, &probe, 1, 0) < 0) {
    // Saved before close, which may change errno.
    ArchiveError = errno;
    if (descriptor >= 0) close(descriptor);
    std::free(pathCopy);
    return nullptr;
  }
  Archive* archive = RegisterArchive(ArchiveFileOnDisk(descriptor, pathCopy, static_cast<uint64_t>(status.st_size)));
  if (archive == nullptr) {
    close(descriptor);
    std::free(pathCopy);
    ArchiveError = ArchiveErrorNoMemory;
  }
  return archive;
}

// The label is copied but the bytes are not: they must stay in place while the archive is open.
// With null bytes the size given is ignored and taken as 0.
Archive* ArchiveOpenMemory(const void* bytes, uint32_t size, const char* label) {
  ArchiveError = 0;
  // An empty archive still needs an address that is not null to count as open.
  static const uint8_t NoBytes = 0;
  const uint8_t* start = bytes != nullptr ? static_cast<const uint8_t*>(bytes) : &NoBytes;
  char* labelCopy = strdup(label);
  Archive* archive = nullptr;
  if (labelCopy != nullptr) archive = RegisterArchive(ArchiveFileInMemory(start, bytes != nullptr ? size : 0, labelCopy));
  if (archive == nullptr) {
    std::free(labelCopy);
    ArchiveError = ArchiveErrorNoMemory;
  }
  return archive;
}

// Only the access to the bytes ends here. The record and its entries remain, so names are still
// found, but reading a stored entry then gives ArchiveErrorNotOpen. Closing twice gives the same
// error.
void ArchiveClose(Archive* archive) {
  ArchiveError = 0;
  if (archive == nullptr || !ArchiveFileIsOpen(archive->file)) {
    ArchiveError = ArchiveErrorNotOpen;
    return;
  }
  if (archive->file.descriptor >= 0 && close(archive->file.descriptor) != 0) ArchiveError = errno;
  // Cleared even when close failed, so that a number the system may have reused is not closed
  // again.
  archive->file.descriptor = -1;
  archive->file.bytes = nullptr;
}

OpenEntry* EntryOpen(const char* name) {
  ArchiveError = 0;
  bool onDisk = false;
  OpenEntry* diskFile = OpenDiskFile(name, &onDisk);
  // Returned even when null: a disk file that exists but cannot be opened ends the search with its
  // own error.
  if (onDisk) return diskFile;
  if (FirstArchive == nullptr) {
    ArchiveError = ArchiveErrorNotFound;
    return nullptr;
  }
  const size_t nameLength = std::strlen(name);
  for (const Archive* archive = FirstArchive; archive != nullptr; archive = archive->next) {
    for (const ArchiveEntry* entry = archive->firstEntry; entry != nullptr; entry = entry->next) {
      if (SameEntryName(name, nameLength, *entry)) return EntryOpenListed(archive, entry);
    }
  }
  ArchiveError = ArchiveErrorNotFound;
  return nullptr;
}

// Opens a listed record directly, which also reaches an entry hidden from EntryOpen by an earlier
// one of the same name. The method is not checked until EntryRead.
OpenEntry* EntryOpenListed(const Archive* archive, const ArchiveEntry* entry) {
  ArchiveError = 0;
  OpenEntry* open = TakeOpenEntrySlot();
  if (open == nullptr) return nullptr;
  open->archive = archive;
  open->method = entry->method;
  open->dataOffset = entry->dataOffset;
  open->compressedSize = entry->compressedSize;
  open->uncompressedSize = entry->uncompressedSize;
  open->position = 0;
  return open;
}

// For an archive entry this is the header's claim, not a measured size; ArchiveExtract tests it
// with EntrySizePossible before allocating.
uint32_t EntrySize(const OpenEntry* entry) {
  if (entry == nullptr || !entry->open) return 0;
  return entry->onDisk ? entry->diskSize : entry->uncompressedSize;
}

uint32_t EntryRead(OpenEntry* entry, void* destination, uint32_t count) {
  ArchiveError = 0;
  if (count == 0) return 0;
  if (entry == nullptr || !entry->open) {
    ArchiveError = ArchiveErrorNotOpen;
    return 0;
  }
  if (entry->onDisk) {
    const int64_t got = ReadDiskFile(entry->descriptor, destination, count);
    if (got < 0) {
      ArchiveError = errno;
      return 0;
    }
    return static_cast<uint32_t>(got);
  }
  // The end of an entry gives 0 bytes with ArchiveError 0, which sets it apart from a failure.
  if (entry->position >= entry->uncompressedSize) return 0;
  const uint32_t rest = entry->uncompressedSize - entry->position;
  // With 1000 bytes in the entry and 900 already read, a request for 300 becomes 100.
  if (count > rest) count = rest;
  if (entry->method == ArchiveMethodStored) return ReadStored(entry, destination, count);
  if (entry->method == ArchiveMethodDeflated) return ReadDeflated(entry, destination, count);
  ArchiveError = ArchiveErrorBadMethod;
  return 0;
}

// Frees the slot for the next open, so the pointer must not be used afterwards. The archive itself
// stays open.
void EntryClose(OpenEntry* entry) {
  ArchiveError = 0;
  if (entry == nullptr || !entry->open) {
    ArchiveError = ArchiveErrorNotOpen;
    return;
  }
  if (entry->onDisk && close(entry->descriptor) != 0) ArchiveError = errno;
  entry->open = false;
  entry->descriptor = -1;
}

bool EntrySizePossible(const OpenEntry* entry) {
  // A null entry passes as possible so that ArchiveExtract keeps the error from EntryOpen instead
  // of replacing it with ArchiveErrorNoMemory.
  if (entry == nullptr || !entry->open || entry->onDisk || entry->uncompressedSize == 0) return true;
  // ZIP64 keeps its sizes elsewhere and marks the fields of the local header so.
  if (entry->compressedSize == Zip64SizeMarker || entry->uncompressedSize == Zip64SizeMarker) return false;
  const uint64_t archiveSize = entry->archive->file.size;
  // An offset at or past the end leaves nothing available, and the test keeps the subtraction from
  // wrapping.
  const uint64_t available = entry->dataOffset < archiveSize ? archiveSize - entry->dataOffset : 0;
  if (entry->method == ArchiveMethodStored) {
    return entry->uncompressedSize == entry->compressedSize && entry->compressedSize <= available;
  }
  // Deflate gives at most 1032 bytes for each compressed byte. No other method is
  // decoded at all (its content comes out undefined), so the same bound keeps a
  // claim of gigabytes from being written out.
  const uint64_t input = entry->compressedSize < available ? entry->compressedSize : available;
  // 1000 compressed bytes allow at most 1,032,000. The product fits easily in 64 bits, since input
  // comes from a 32-bit size.
  return entry->uncompressedSize <= input * LargestDeflateExpansion;
}

// Writes the output even when the entry is missing or cannot be held; the file is then empty and
// ArchiveError holds the reason.
void ArchiveExtract(const char* entryName, const char* outputName) {
  OpenEntry* entry = EntryOpen(entryName);
  // Kept aside because EntryRead and EntryClose each clear ArchiveError; the first failure is the
  // one put back at the end.
  int32_t firstError = ArchiveError;
  uint32_t size = EntrySize(entry);
  // A lying header must not make us allocate and write gigabytes: such an entry is
  // one that cannot be held, and gives an empty file.
  if (!EntrySizePossible(entry)) {
    firstError = ArchiveErrorNoMemory;
    size = 0;
  }
  // Zero-filled, so that whatever a failed read leaves out is written as zeros.
  uint8_t* buffer = size > 0 ? static_cast<uint8_t*>(std::calloc(size, 1)) : nullptr;
  if (size > 0 && buffer == nullptr) {
    firstError = ArchiveErrorNoMemory;
    size = 0;
  }
  if (entry != nullptr) {
    if (buffer != nullptr) EntryRead(entry, buffer, size);
    if (firstError == 0) firstError = ArchiveError;
    EntryClose(entry);
    if (firstError == 0) firstError = ArchiveError;
  }
  WriteWholeFileOrFail(outputName, buffer, size);
  std::free(buffer);
  ArchiveError = firstError;
}

// Returns the rest of a sentence that starts with the name of what was read. Codes without a text
// of their own share one static buffer, so such a result lasts only until the next call that fills
// it.
const char* ArchiveErrorText(int32_t code) {
  switch (code) {
    case 0: return "was read without error";
    case ArchiveErrorNotFound: return "is not in the datafile";
    case ArchiveErrorNotOpen: return "cannot be read: the archive is closed";
    case ArchiveErrorNoMemory: return "cannot be held: its stated size is more than its data can give, or than memory allows";
    case ArchiveErrorBadHeader: return "is damaged: a ZIP header is missing or cut short";
    case ArchiveErrorNameTooLong: return "is damaged: a name or extra field is longer than 255 bytes";
    case ArchiveErrorBadMethod: return "is compressed with a method other than stored and deflated";
    case InflateInputExhausted: return "is cut short: its compressed data ends before its last block";
    case InflateInvalidData: return "is damaged: its compressed data is invalid";
    case InflateNoMemory: return "cannot be decoded: no memory for the decoder";
    default: break;
  }
  static char text[160];
  if (code > 0) {
    std::snprintf(text, sizeof text, "cannot be read: %s", std::strerror(code));
  } else {
    std::snprintf(text, sizeof text, "cannot be read (error %d)", static_cast<int>(code));
  }
  return text;
}

// Returns the module to its starting state. Every Archive, ArchiveEntry and OpenEntry pointer
// handed out before is invalid afterwards.
void ArchiveForgetAll() {
  for (OpenEntry& slot : OpenEntries) {
    if (slot.open && slot.onDisk) close(slot.descriptor);
    slot = OpenEntry{};
  }
  for (Archive* archive = FirstArchive; archive != nullptr;) {
    Archive* next = archive->next;
    if (archive->file.descriptor >= 0) close(archive->file.descriptor);
    for (ArchiveEntry* entry = archive->firstEntry; entry != nullptr;) {
      ArchiveEntry* nextEntry = entry->next;
      delete entry;
      entry = nextEntry;
    }
    // The path or label is the copy made when the archive was opened, so it is freed here; the
    // bytes of an archive in memory belong to the caller and are left alone.
    std::free(const_cast<char*>(archive->file.path));
    delete archive;
    archive = next;
  }
  FirstArchive = nullptr;
  LastArchive = nullptr;
  ArchiveError = 0;
}
