#pragma once
// The datafile's payload is scrambled byte by byte according to its position:
// for payload index i the key byte is k = (i + K) mod 256 and the rotation
// count r = (i + R) mod 8. Changing K or R makes every existing datafile unreadable.
#include <cstdint>

constexpr uint32_t ScrambleKeyOffset = 77;      // K
constexpr uint32_t ScrambleRotationOffset = 3;  // R

// XOR with k, rotate right by r within 8 bits, XOR with k.
constexpr uint8_t UnscrambleByte(uint8_t scrambled, uint32_t payloadIndex) {
  const uint32_t key = (payloadIndex + ScrambleKeyOffset) & 0xFF;
  const uint32_t rotation = (payloadIndex + ScrambleRotationOffset) & 7;
  const uint32_t x = (scrambled ^ key) & 0xFF;
  const uint32_t rotated = ((x >> rotation) | (x << (8 - rotation))) & 0xFF;
  return static_cast<uint8_t>(rotated ^ key);
}

// The inverse, for the tools that make datafiles: XOR with k, rotate left by r, XOR with k.
constexpr uint8_t ScrambleByte(uint8_t plain, uint32_t payloadIndex) {
  const uint32_t key = (payloadIndex + ScrambleKeyOffset) & 0xFF;
  const uint32_t rotation = (payloadIndex + ScrambleRotationOffset) & 7;
  const uint32_t x = (plain ^ key) & 0xFF;
  const uint32_t rotated = ((x << rotation) | (x >> (8 - rotation))) & 0xFF;
  return static_cast<uint8_t>(rotated ^ key);
}
