// The TGA reader over memory: any input gives a picture or a reason, and a picture's
// pixels are the file's bottom-up triples with a fourth byte of 0.
#include <cstdint>

#include "formats/tga_reader.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Picture picture{};
  const char* reason = nullptr;
  if (!LoadTgaFromMemory(data, size, &picture, &reason)) {
    FUZZ_CHECK(reason != nullptr && picture.pixels == nullptr);
    return 0;
  }
  const size_t width = picture.width;
  const size_t height = picture.height;
  FUZZ_CHECK(width > 0 && height > 0 && size >= 18 + width * height * 3);
  // The corners: the file's first triple is the bottom-left pixel, its last the top-right.
  const uint8_t* first = data + 18;
  const uint8_t* last = data + 18 + (width * height - 1) * 3;
  const uint32_t bottomLeft = picture.pixels[(height - 1) * width];
  const uint32_t topRight = picture.pixels[width - 1];
  FUZZ_CHECK(bottomLeft == (first[0] | (first[1] << 8) | (static_cast<uint32_t>(first[2]) << 16)));
  FUZZ_CHECK(topRight == (last[0] | (last[1] << 8) | (static_cast<uint32_t>(last[2]) << 16)));
  for (size_t i = 0; i < width * height; ++i) FUZZ_CHECK((picture.pixels[i] >> 24) == 0);
  FreePicture(&picture);
  return 0;
}
