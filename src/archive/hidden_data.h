#pragma once
// The embedded data of the hidden part, generated at build time from the build's
// settings. Neither the word nor the file is held in plain form: the word sits in
// the stored text with every character code raised by one, and every byte of the
// file is combined with the key by exclusive-or.
#include <cstdint>

constexpr uint32_t HiddenStoredTextLength = 85;
constexpr uint32_t HiddenWordStart = 50;  // the word is characters 51 to 74, counting from 1
constexpr uint32_t HiddenWordLength = 24;
constexpr uint32_t HiddenFileSize = 4907;

extern const char HiddenStoredText[HiddenStoredTextLength];
extern const uint8_t HiddenFileBytes[HiddenFileSize];
extern const uint8_t HiddenFileKey;
