#pragma once
// The captured sound as a WAV file (stereo, 16-bit, 44100 Hz), written as it comes
// and given its sizes when closed. One file at a time.
#include <cstdint>
#include <string>

// Each returns false with the reason in *error.
bool OpenWav(const std::string& path, std::string* error);
bool AppendWav(const int16_t* samples, uint32_t frames, std::string* error);
bool CloseWav(std::string* error);
