#pragma once
// Appending little-endian fields to a byte buffer, for the tools that write file formats
// (ZIP, RAR, XM) byte by byte.
#include <cstdint>
#include <vector>

inline void PutLe8(std::vector<uint8_t>& out, uint32_t value) { out.push_back(static_cast<uint8_t>(value)); }

inline void PutLe16(std::vector<uint8_t>& out, uint32_t value) {
  PutLe8(out, value);
  PutLe8(out, value >> 8);
}

inline void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}
