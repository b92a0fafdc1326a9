#pragma once
// Captured sound as a WAV file (stereo, 16-bit, 44100 Hz), written as it comes
// and given its sizes when closed.
#include <cstdint>
#include <cstdio>
#include <string>

struct WavFile {
  std::FILE* file = nullptr;
  std::string path;
  uint64_t dataBytes = 0;
};

// Each returns false with the reason in *error.
bool OpenWav(WavFile* wav, const std::string& path, std::string* error);
bool AppendWav(WavFile* wav, const int16_t* samples, uint32_t frames, std::string* error);
// Writes the sizes and closes; a WAV that is not open is left alone.
bool CloseWav(WavFile* wav, std::string* error);
