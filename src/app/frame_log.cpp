/*
 * Writes the frame log through one stdio stream, kept with its path and buffer in file-level
 * state. OpenFrameLog sets these and writes the header, LogFrame appends a row per call, and
 * CloseFrameLog clears the stream, after which the last two do nothing and return true. Failed
 * turns errno into the caller's message.
 */
#include "app/frame_log.h"

#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "app/frame_log_columns.h"
#include "base/frame_buffer.h"

namespace {
std::FILE* File = nullptr;
std::string Path;
// A big buffer: a line a frame, and the log is only read once the run is over.
char Buffer[1 << 16];

bool Failed(const char* action, std::string* error) {
  *error = std::string("cannot ") + action + " \"" + Path + "\": " + std::strerror(errno);
  return false;
}
}  // namespace

bool OpenFrameLog(const std::string& path, bool live, std::string* error) {
  Path = path;
  // The "e" is glibc's close-on-exec flag: programs the process starts do not inherit the log.
  File = std::fopen(path.c_str(), "we");
  if (File == nullptr) return Failed("create", error);
  // setvbuf has to come before the first output, and the buffer has to outlive the stream, hence a
  // static one.
  std::setvbuf(File, Buffer, _IOFBF, sizeof Buffer);
  if (std::fputs(FrameLogHeader(live).c_str(), File) < 0) return Failed("write", error);
  return true;
}

bool LogFrame(const ShowFrame& frame, uint32_t crc, const LiveFrameTiming* timing, std::string* error) {
  if (File == nullptr) return true;
  // Order and row stay empty outside the scenes, where the frame loop read nothing.
  char position[16] = ",";
  // The text brings its own comma: order 12, row 5 gives "12,5", and the default "," leaves both
  // columns empty.
  if (frame.hasPosition) std::snprintf(position, sizeof position, "%u,%u", frame.order, frame.row);
  int written = std::fprintf(File, "%" PRIu64 ",%" PRIu32 ",%s,%u,%08" PRIx32 ",", frame.number, frame.timeMs,
                             position, frame.scene, crc);
  // A negative written ends the loop and skips the timing, so the failure reaches the check below.
  for (uint32_t i = 0; written >= 0 && i < frame.randoms->count && i < FrameRandomCapacity; ++i) {
    written = std::fprintf(File, i == 0 ? "%" PRIu32 : " %" PRIu32, frame.randoms->values[i]);
  }
  if (written >= 0 && timing != nullptr) {
    // heard_ms stays empty until the music is heard.
    written = timing->heardMs < 0 ? std::fprintf(File, ",%" PRIu32 ",", timing->presentedMs)
                                  : std::fprintf(File, ",%" PRIu32 ",%" PRId64, timing->presentedMs, timing->heardMs);
  }
  if (written < 0 || std::fputc('\n', File) == EOF) return Failed("write", error);
  return true;
}

bool CloseFrameLog(std::string* error) {
  if (File == nullptr) return true;
  const bool flushed = std::fflush(File) == 0 && std::ferror(File) == 0;
  // fclose can change errno, so the flush's value is kept for the message.
  const int flushErrno = errno;
  const bool closed = std::fclose(File) == 0;
  File = nullptr;
  if (!flushed) errno = flushErrno;
  if (!flushed || !closed) return Failed("write", error);
  return true;
}

uint32_t FrameCrc(const uint32_t* frameBuffer) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(frameBuffer), FrameBytes));
}
