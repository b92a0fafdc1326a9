/*
 * Gives memory and disk archives one way to be read at an offset. The bytes pointer decides which:
 * when it is set the read is a copy, otherwise it goes through the descriptor, and with neither
 * the archive counts as closed.
 */
#include "archive/archive_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

ArchiveFile ArchiveFileOnDisk(int descriptor, const char* path, uint64_t size) {
  return ArchiveFile{descriptor, path, nullptr, size};
}

ArchiveFile ArchiveFileInMemory(const uint8_t* bytes, uint64_t size, const char* label) {
  return ArchiveFile{-1, label, bytes, size};
}

bool ArchiveFileIsOpen(const ArchiveFile& file) { return file.bytes != nullptr || file.descriptor >= 0; }

int64_t ReadArchiveBytes(const ArchiveFile& file, uint64_t offset, void* destination, uint64_t count) {
  if (file.bytes != nullptr) {
    // Must come before the subtraction below, which would wrap for an offset past the end.
    if (offset >= file.size) return 0;
    const uint64_t available = file.size - offset < count ? file.size - offset : count;
    std::memcpy(destination, file.bytes + offset, available);
    return static_cast<int64_t>(available);
  }
  if (file.descriptor < 0) {
    errno = EBADF;
    return -1;
  }
  uint8_t* bytes = static_cast<uint8_t*>(destination);
  uint64_t done = 0;
  while (done < count) {
    const uint64_t step = count - done < (1u << 30) ? count - done : (1u << 30);
    // pread leaves the descriptor's own position alone, so reads may come in whatever order the
    // callers need.
    const ssize_t got = pread(file.descriptor, bytes + done, step, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<uint64_t>(got);
  }
  return static_cast<int64_t>(done);
}
