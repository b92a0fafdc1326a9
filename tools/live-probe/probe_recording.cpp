/*
 * Loads the probe's files into memory for the analysis: the raw sound, the clock of the recording
 * and the list of pictures, and also the capture's WAV in the same form as the raw sound. The
 * readers do not depend on one another, and each returns false when its file cannot be opened.
 */
#include "probe_recording.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "probe_statistics.h"

namespace {
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
  std::fclose(file);
  return true;
}

uint32_t CrcOfFilledFrame(uint32_t pixel) {
  const std::vector<uint32_t> frame(320 * 200, pixel);
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(frame.data()), 320 * 200 * 4));
}
}  // namespace

bool ReadRawSound(const std::string& path, StereoSound* sound) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, &bytes)) return false;
  sound->frames.resize(bytes.size() / 4);
  std::memcpy(sound->frames.data(), bytes.data(), sound->frames.size() * 4);
  return true;
}

bool ReadWavSound(const std::string& path, StereoSound* sound) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, &bytes) || bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      // The length is cut to the bytes really there, so a header that claims more than the file
      // holds still gives its sound.
      const size_t length = std::min<size_t>(size, bytes.size() - at - 8);
      sound->frames.resize(length / 4);
      std::memcpy(sound->frames.data(), &bytes[at + 8], sound->frames.size() * 4);
      return true;
    }
    // RIFF chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return false;
}

bool ReadRecordingClock(const std::string& path, double* frameZeroNanos) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  unsigned long long frames = 0, latency = 0;
  long long nanos = 0;
  std::vector<double> starts, settled;
  while (std::fscanf(file, "%llu %lld %llu", &frames, &nanos, &latency) == 3) {
    // Each line gives its own estimate of when frame 0 was heard: clock less latency less the
    // length recorded so far. Single estimates jitter, hence the median; those of the first two
    // seconds count only when there are no later ones.
    const double start = static_cast<double>(nanos) - static_cast<double>(latency) * 1000.0 -
                         static_cast<double>(frames) * 1e9 / SoundRate;
    starts.push_back(start);
    if (frames > 2 * SoundRate) settled.push_back(start);
  }
  std::fclose(file);
  if (starts.empty()) return false;
  *frameZeroNanos = Median(settled.empty() ? starts : settled);
  return true;
}

bool ReadScreenPictures(const std::string& path, std::vector<ScreenPicture>* pictures) {
  // The recorder clears the top byte, so its white picture has the CRC of 00FFFFFF pixels. That
  // one is turned into the CRC of FFFFFFFF pixels; the others pass unchanged.
  static const uint32_t WhiteOnScreen = CrcOfFilledFrame(0x00FFFFFF), WhiteFlash = CrcOfFilledFrame(0xFFFFFFFF);
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  long long nanos = 0;
  unsigned crc = 0, brightness = 0;
  while (std::fscanf(file, "%lld %x %u", &nanos, &crc, &brightness) == 3) {
    pictures->push_back(ScreenPicture{nanos, crc == WhiteOnScreen ? WhiteFlash : crc, static_cast<int>(brightness)});
  }
  std::fclose(file);
  return true;
}
