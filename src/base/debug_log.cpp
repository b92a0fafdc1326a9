/*
 * Appends the text, cut at 255 characters, and its line end in binary mode, so CR LF is written
 * unchanged.
 */
#include "base/debug_log.h"

#include <cstring>

#include "base/file_io.h"

void DebugLog(const char* text) {
  static const char LogName[] = "debug.txt";
  // Texts are at most 255 characters.
  const size_t length = strnlen(text, 255);
  std::FILE* file = OpenFileOrFail(LogName, "ab");
  WriteFileOrFail(file, text, length, LogName);
  WriteFileOrFail(file, "\r\n", 2, LogName);
  CloseFileOrFail(file, LogName);
}
