/*
 * Writes a chosen span of frames to disk, one raw file per frame. StartFrameDump stores the folder
 * and the span and switches the dump on as its last step; until then DumpFrame reports success and
 * writes nothing, so its caller need not know whether a dump was asked for.
 */
#include "frame_dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/frame_buffer.h"

namespace {
std::string Folder;
uint64_t First = 0, Last = 0;
uint64_t Dumped = 0;
bool Active = false;

bool Failed(const char* action, const std::string& path, std::string* error) {
  *error = std::string("cannot ") + action + " \"" + path + "\": " + std::strerror(errno);
  return false;
}
}  // namespace

bool StartFrameDump(const std::string& folder, uint64_t first, uint64_t last, std::string* error) {
  Folder = folder;
  First = first;
  Last = last;
  Dumped = 0;
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return Failed("make the folder", folder, error);
  // EEXIST is also what a plain file of that name gives, so the type is checked here.
  struct stat info{};
  if (stat(folder.c_str(), &info) != 0) return Failed("read", folder, error);
  if (!S_ISDIR(info.st_mode)) {
    *error = "\"" + folder + "\" is no folder";
    return false;
  }
  Active = true;
  return true;
}

bool DumpFrame(uint64_t number, const uint32_t* frameBuffer, std::string* error) {
  if (!Active || number < First || number > Last) return true;
  // Exactly enough: 7 characters, up to 20 digits, 4 for the ending and the null.
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06" PRIu64 ".raw", number);
  const std::string path = Folder + name;
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return Failed("create", path, error);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(frameBuffer);
  size_t done = 0;
  while (done < static_cast<size_t>(FrameBytes)) {
    const ssize_t wrote = write(file, bytes + done, FrameBytes - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of 0 sets no errno, and the message would otherwise show an old one.
      if (wrote == 0) errno = EIO;
      // close can overwrite errno, and Failed must report the reason of the write.
      const int writeErrno = errno;
      close(file);
      errno = writeErrno;
      return Failed("write", path, error);
    }
    done += static_cast<size_t>(wrote);
  }
  if (close(file) != 0) return Failed("write", path, error);
  ++Dumped;
  return true;
}

uint64_t FramesDumped() { return Dumped; }
