// The TGA and PNG writers: files that LoadTga reads back and that other
// programs (ImageMagick, Python's PIL) open with the same pixels.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "formats/png_writer.h"
#include "formats/tga_reader.h"
#include "formats/tga_writer.h"
#include "support/scratch_dir.h"

namespace {

// A small picture with distinct channels per pixel and the fourth byte set.
Picture SamplePicture(uint16_t width, uint16_t height) {
  Picture picture = MakePicture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.pixels[y * width + x] = static_cast<uint32_t>(x * 40 + 1) | (static_cast<uint32_t>(y * 50 + 2) << 8) |
                                      (static_cast<uint32_t>((x + y) * 30 + 3) << 16) | 0xEE000000u;
    }
  }
  return picture;
}

TEST(WriteTga, ReadsBackThroughLoadTgaWithoutTheFourthByte) {
  for (const auto& size : {std::pair<int, int>{1, 1}, {3, 2}, {320, 200}}) {
    Picture picture = SamplePicture(static_cast<uint16_t>(size.first), static_cast<uint16_t>(size.second));
    WriteTga("out.tga", picture);
    EXPECT_EQ(testsupport::ReadFileBytes("out.tga").size(), 18u + size.first * size.second * 3);
    Picture back = LoadTga("out.tga");
    ASSERT_EQ(back.width, picture.width);
    ASSERT_EQ(back.height, picture.height);
    for (int n = 0; n < size.first * size.second; ++n) {
      ASSERT_EQ(back.pixels[n], picture.pixels[n] & 0x00FFFFFFu) << n;
    }
    FreePicture(&back);
    FreePicture(&picture);
  }
}

// Debian's Python with PIL (python3-pil) prints every pixel as "r,g,b" lines, top row first.
std::string PixelsSeenByPil(const std::string& file) {
  std::ostringstream command;
  command << "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
          << "print(im.size); [print('%d,%d,%d' % p) for p in im.getdata()]\" " << file;
  std::string output;
  const int status = testsupport::RunCommand(command.str(), &output);
  EXPECT_EQ(status, 0) << output;
  return output;
}

// (Streams rather than string sums: g++ 12 warns falsely about the latter at -O3.)
std::string ExpectedPil(const Picture& picture) {
  std::ostringstream text;
  text << "(" << picture.width << ", " << picture.height << ")\n";
  for (int n = 0; n < picture.width * picture.height; ++n) {
    const uint32_t p = picture.pixels[n];
    text << (p >> 16 & 0xFF) << "," << (p >> 8 & 0xFF) << "," << (p & 0xFF) << "\n";
  }
  return text.str();
}

TEST(PictureWriters, OtherProgramsOpenTheFilesWithTheSamePixels) {
  Picture picture = SamplePicture(5, 3);
  WriteTga("sample.tga", picture);
  WritePng("sample.png", picture);
  for (const char* file : {"sample.tga", "sample.png"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(PixelsSeenByPil(file), ExpectedPil(picture));
    std::string identify;
    std::ostringstream command;
    command << "identify -format '%m %wx%h' " << file;
    EXPECT_EQ(testsupport::RunCommand(command.str(), &identify), 0);
    EXPECT_EQ(identify, std::string(file).ends_with(".png") ? "PNG 5x3" : "TGA 5x3");
  }
  FreePicture(&picture);
}

TEST(PictureWriters, UnwritableFileEndsTheProgram) {
  Picture picture = SamplePicture(2, 2);
  EXPECT_EXIT(WritePng("no/such/dir/out.png", picture), testing::ExitedWithCode(2),
              "cannot open \"no/such/dir/out.png\" for writing");
  EXPECT_EXIT(WriteTga("no/such/dir/out.tga", picture), testing::ExitedWithCode(2),
              "cannot open \"no/such/dir/out.tga\" for writing");
  FreePicture(&picture);
}

}  // namespace
