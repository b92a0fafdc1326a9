/*
 * Packs a picture's 4-byte pixels into 3-byte rows and has libpng encode them into an already open
 * file. A failed write ends through FailIo when errno names a cause, else through FailFile with
 * libpng's own message.
 */
#include "formats/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/io_error.h"

void WritePng(const char* fileName, const Picture& picture) {
  const size_t width = picture.width, height = picture.height;
  // libpng's simplified writer takes packed rows; ours carry a fourth byte.
  std::vector<uint8_t> rows(width * height * 3);
  for (size_t n = 0; n < width * height; ++n) {
    rows[n * 3 + 0] = static_cast<uint8_t>(picture.pixels[n]);
    rows[n * 3 + 1] = static_cast<uint8_t>(picture.pixels[n] >> 8);
    rows[n * 3 + 2] = static_cast<uint8_t>(picture.pixels[n] >> 16);
  }
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGR;

  std::FILE* file = OpenFileOrFail(fileName, "wb");
  // Cleared first, so that a nonzero value after a failed write does not stem from an earlier
  // call.
  errno = 0;
  const int ok = png_image_write_to_stdio(&image, file, 0, rows.data(), static_cast<png_int_32>(width * 3), nullptr);
  if (!ok) {
    // Saved at once, since the string, png_image_free and fclose may change errno.
    const int err = errno;
    const std::string reason = std::string("cannot write PNG: ") + image.message;
    png_image_free(&image);
    std::fclose(file);
    if (err != 0) FailIo("write", fileName, "", err);
    FailFile(fileName, reason.c_str());
  }
  CloseFileOrFail(file, fileName);
}
