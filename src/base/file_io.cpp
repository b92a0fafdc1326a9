/*
 * Wraps the C file calls so that a failed step goes to FailIo with the action, file name and error
 * code, or to FailFile when the data runs out. A caller opens a file, passes it through the steps
 * and closes it itself. The whole-file helpers run that sequence in one call.
 */
#include "base/file_io.h"

#include <cerrno>
#include <cstring>

#include "base/io_error.h"

namespace {
const char* ModeText(const char* mode) {
  if (mode[0] == 'r') return " for reading";
  if (mode[0] == 'a') return " for appending";
  return " for writing";
}
}  // namespace

std::FILE* OpenFileOrFail(const char* fileName, const char* mode) {
  std::FILE* file = std::fopen(fileName, mode);
  if (file == nullptr) FailIo("open", fileName, ModeText(mode), errno);
  return file;
}

void ReadFileOrFail(std::FILE* file, void* data, size_t size, const char* fileName) {
  // An empty vector may pass a null pointer here.
  if (size == 0) return;
  errno = 0;
  if (std::fread(data, 1, size, file) != size) {
    // Asking for 100 bytes of a 60-byte file sets no error flag, so it is reported as ending too
    // early.
    if (std::ferror(file)) FailIo("read", fileName, "", errno);
    FailFile(fileName, "the file ends too early");
  }
}

void WriteFileOrFail(std::FILE* file, const void* data, size_t size, const char* fileName) {
  if (size == 0) return;
  // Clearing errno keeps an older failure's code out of the report; if the write sets none, EIO
  // stands in.
  errno = 0;
  if (std::fwrite(data, 1, size, file) != size) FailIo("write", fileName, "", errno != 0 ? errno : EIO);
}

void CloseFileOrFail(std::FILE* file, const char* fileName) {
  errno = 0;
  // Closing flushes buffered bytes, so a full disk may show only here.
  if (std::fclose(file) != 0) FailIo("close", fileName, "", errno != 0 ? errno : EIO);
}

uint64_t FileSizeOrFail(std::FILE* file, const char* fileName) {
  if (std::fseek(file, 0, SEEK_END) != 0) FailIo("read", fileName, "", errno);
  const long size = std::ftell(file);
  // Checked before the cast, which would turn -1 into a huge size.
  if (size < 0) FailIo("read", fileName, "", errno);
  if (std::fseek(file, 0, SEEK_SET) != 0) FailIo("read", fileName, "", errno);
  return static_cast<uint64_t>(size);
}

std::vector<uint8_t> ReadWholeFileOrFail(const char* fileName) {
  std::FILE* file = OpenFileOrFail(fileName, "rb");
  std::vector<uint8_t> bytes(FileSizeOrFail(file, fileName));
  ReadFileOrFail(file, bytes.data(), bytes.size(), fileName);
  CloseFileOrFail(file, fileName);
  return bytes;
}

void WriteWholeFileOrFail(const char* fileName, const void* data, size_t size) {
  std::FILE* file = OpenFileOrFail(fileName, "wb");
  WriteFileOrFail(file, data, size, fileName);
  CloseFileOrFail(file, fileName);
}

void DeleteTempFile(const char* fileName) {
  if (std::remove(fileName) != 0) FailIo("delete", fileName, "", errno);
}
