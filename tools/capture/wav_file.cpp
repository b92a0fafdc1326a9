/*
 * Writes sound straight to disk behind a 44-byte header whose sizes are unknown until the end.
 * OpenWav writes the header for zero bytes of data to hold the place, AppendWav adds samples and
 * counts their bytes, and CloseWav goes back to the start and writes the header again with the
 * counted size. A non-null file in WavFile means that it is open.
 */
#include "wav_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Samples are written in the machine's order, which must be WAV's.
static_assert(std::endian::native == std::endian::little);

namespace {
constexpr uint32_t Rate = 44100;
constexpr uint32_t Channels = 2;
constexpr uint32_t FrameBytes = Channels * 2;
constexpr uint32_t HeaderBytes = 44;
// The RIFF size field is 32 bits: about 6.7 hours of sound.
constexpr uint64_t MaxDataBytes = 0xFFFFFFFFull - (HeaderBytes - 8);

void Put16(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* out, uint32_t value) {
  Put16(out, value);
  Put16(out + 2, value >> 16);
}

void MakeHeader(uint8_t* header, uint32_t dataBytes) {
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 36 without sound, 40 with a single
  // stereo sample.
  Put32(header + 4, dataBytes + HeaderBytes - 8);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);  // integer PCM
  Put16(header + 22, Channels);
  Put32(header + 24, Rate);
  Put32(header + 28, Rate * FrameBytes);
  Put16(header + 32, FrameBytes);
  Put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, dataBytes);
}

bool Failed(const WavFile& wav, const char* action, std::string* error) {
  *error = std::string("cannot ") + action + " \"" + wav.path + "\": " + std::strerror(errno);
  return false;
}
}  // namespace

bool OpenWav(WavFile* wav, const std::string& path, std::string* error) {
  wav->path = path;
  wav->dataBytes = 0;
  wav->file = std::fopen(path.c_str(), "wbe");
  if (wav->file == nullptr) return Failed(*wav, "create", error);
  uint8_t header[HeaderBytes];
  MakeHeader(header, 0);
  if (std::fwrite(header, 1, HeaderBytes, wav->file) != HeaderBytes) return Failed(*wav, "write", error);
  return true;
}

bool AppendWav(WavFile* wav, const int16_t* samples, uint32_t frames, std::string* error) {
  const uint64_t bytes = uint64_t{frames} * FrameBytes;
  // Checked before writing, which keeps dataBytes within 32 bits for the cast in CloseWav.
  if (wav->dataBytes + bytes > MaxDataBytes) {
    *error = "the sound is longer than a WAV file can hold";
    return false;
  }
  if (std::fwrite(samples, 1, bytes, wav->file) != bytes) return Failed(*wav, "write", error);
  wav->dataBytes += bytes;
  return true;
}

bool CloseWav(WavFile* wav, std::string* error) {
  if (wav->file == nullptr) return true;
  uint8_t header[HeaderBytes];
  MakeHeader(header, static_cast<uint32_t>(wav->dataBytes));
  const bool written =
      std::fseek(wav->file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, HeaderBytes, wav->file) == HeaderBytes;
  // fclose may change errno, so the value from the failed write is saved.
  const int writeErrno = errno;
  const bool closed = std::fclose(wav->file) == 0;
  // Cleared even when closing failed, as fclose has released the stream either way; a later
  // CloseWav then does nothing.
  wav->file = nullptr;
  if (!written) {
    errno = writeErrno;
    return Failed(*wav, "write", error);
  }
  if (!closed) return Failed(*wav, "write", error);
  return true;
}
