#pragma once
// The bytes of an open archive, shared by the ZIP reader's listing and stored reads
// and by the decoder: a file on disk, or an archive held in memory by the caller.
#include <cstdint>

struct ArchiveFile {
  int descriptor;        // the open file; -1 once closed, and for an archive in memory
  const char* path;      // the file's name, or the label of an archive in memory (for messages)
  const uint8_t* bytes;  // the archive in memory, owned by the caller; null for a file, and once closed
  uint64_t size;         // bytes in the archive when it was opened
};

ArchiveFile ArchiveFileOnDisk(int descriptor, const char* path, uint64_t size);
ArchiveFile ArchiveFileInMemory(const uint8_t* bytes, uint64_t size, const char* label);

bool ArchiveFileIsOpen(const ArchiveFile& file);

// Reads up to count bytes from offset; fewer only at the end of the archive. -1 on an
// I/O failure, with errno set (EBADF for a closed archive).
int64_t ReadArchiveBytes(const ArchiveFile& file, uint64_t offset, void* destination, uint64_t count);
