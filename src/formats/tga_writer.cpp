/*
 * Builds the whole TGA file in memory, an 18-byte header and then 3-byte pixels, and writes it out
 * in one call. Header bytes that are not set stay 0.
 */
#include "formats/tga_writer.h"

#include <cstddef>
#include <vector>

#include "base/file_io.h"

void WriteTga(const char* fileName, const Picture& picture) {
  const size_t width = picture.width, height = picture.height;
  std::vector<uint8_t> file(18 + width * height * 3, 0);
  file[2] = 2;  // uncompressed true-colour
  file[12] = static_cast<uint8_t>(width);
  file[13] = static_cast<uint8_t>(width >> 8);
  file[14] = static_cast<uint8_t>(height);
  file[15] = static_cast<uint8_t>(height >> 8);
  file[16] = 24;  // bits per pixel
  file[17] = 0;   // origin at the bottom left: rows are stored bottom to top
  uint8_t* out = file.data() + 18;
  // y is unsigned, so it is tested before it is lowered: height 2 gives rows 1 and 0.
  for (size_t y = height; y-- > 0;) {
    const uint32_t* row = picture.pixels + y * width;
    for (size_t x = 0; x < width; ++x) {
      *out++ = static_cast<uint8_t>(row[x]);
      *out++ = static_cast<uint8_t>(row[x] >> 8);
      *out++ = static_cast<uint8_t>(row[x] >> 16);
    }
  }
  WriteWholeFileOrFail(fileName, file.data(), file.size());
}
