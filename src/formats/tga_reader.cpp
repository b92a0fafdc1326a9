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

Picture LoadTga(const char* fileName) {
  // The whole file is read at once, whatever its size: a texture larger than
  // a fixed working buffer is still a valid picture.
  const std::vector<uint8_t> file = ReadWholeFileOrFail(fileName);
  if (file.size() < TgaHeaderSize) FailFile(fileName, "not a TGA picture: shorter than its 18-byte header");

  const uint16_t width = ReadLe16(&file[12]);
  const uint16_t height = ReadLe16(&file[14]);
  if (width == 0 || height == 0) FailFile(fileName, "not a TGA picture: width or height is 0");
  const size_t pixelCount = static_cast<size_t>(width) * height;
  if (file.size() - TgaHeaderSize < pixelCount * 3) {
    FailFile(fileName, "the TGA picture ends before its pixel data does");
  }

  // The file's rows run bottom to top; the picture's run top to bottom.
  Picture picture = MakePicture(width, height);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* source = &file[TgaHeaderSize + (height - 1 - y) * width * 3];
    uint32_t* target = picture.pixels + y * width;
    for (size_t x = 0; x < width; ++x, source += 3) {
      target[x] = static_cast<uint32_t>(source[0]) | (static_cast<uint32_t>(source[1]) << 8) |
                  (static_cast<uint32_t>(source[2]) << 16);
    }
  }
  return picture;
}
