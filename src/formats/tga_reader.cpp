#include "formats/tga_reader.h"

#include <cstdio>
#include <vector>

#include "base/file_io.h"
#include "base/io_error.h"

namespace {
constexpr size_t TgaHeaderSize = 18;

uint16_t ReadLe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
}  // namespace

bool LoadTgaFromMemory(const void* bytes, size_t size, Picture* picture, const char** reason) {
  const uint8_t* file = static_cast<const uint8_t*>(bytes);
  if (size < TgaHeaderSize) {
    *reason = "not a TGA picture: shorter than its 18-byte header";
    return false;
  }
  const uint16_t width = ReadLe16(&file[12]);
  const uint16_t height = ReadLe16(&file[14]);
  if (width == 0 || height == 0) {
    *reason = "not a TGA picture: width or height is 0";
    return false;
  }
  const size_t pixelCount = static_cast<size_t>(width) * height;
  if (size - TgaHeaderSize < pixelCount * 3) {
    *reason = "the TGA picture ends before its pixel data does";
    return false;
  }

  // The file's rows run bottom to top; the picture's run top to bottom.
  Picture loaded = MakePicture(width, height);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* source = &file[TgaHeaderSize + (height - 1 - y) * width * 3];
    uint32_t* target = loaded.pixels + y * width;
    for (size_t x = 0; x < width; ++x, source += 3) {
      target[x] = static_cast<uint32_t>(source[0]) | (static_cast<uint32_t>(source[1]) << 8) |
                  (static_cast<uint32_t>(source[2]) << 16);
    }
  }
  *picture = loaded;
  return true;
}

Picture LoadTga(const char* fileName) {
  // The whole file is read at once, whatever its size: a texture larger than
  // a fixed working buffer is still a valid picture.
  const std::vector<uint8_t> file = ReadWholeFileOrFail(fileName);
  Picture picture{};
  const char* reason = nullptr;
  if (!LoadTgaFromMemory(file.data(), file.size(), &picture, &reason)) FailFile(fileName, reason);
  return picture;
}
