// Reading TGA pictures: pixel order, the vertical flip, and refusal of files
// whose header promises more pixels than they hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/tga_reader.h"
#include "support/scratch_dir.h"

namespace {

// A TGA file of the given size with pixelBytes bytes after the header, all fill.
// (Built at full size at once: growing a vector past a fixed 18 bytes trips a
// false array-bounds warning in g++ 12.)
std::vector<uint8_t> TgaFile(uint16_t width, uint16_t height, size_t pixelBytes, uint8_t fill = 0) {
  std::vector<uint8_t> bytes(18 + pixelBytes, fill);
  for (int i = 0; i < 18; ++i) bytes[i] = 0;
  bytes[2] = 2;
  bytes[12] = static_cast<uint8_t>(width);
  bytes[13] = static_cast<uint8_t>(width >> 8);
  bytes[14] = static_cast<uint8_t>(height);
  bytes[15] = static_cast<uint8_t>(height >> 8);
  bytes[16] = 24;
  return bytes;
}

TEST(LoadTga, OnePixelKeepsByteOrderAndClearsFourthByte) {
  std::vector<uint8_t> file = TgaFile(1, 1, 3);
  file[18] = 0x11;
  file[19] = 0x22;
  file[20] = 0x33;
  testsupport::WriteFileBytes("one.tga", file);
  Picture picture = LoadTga("one.tga");
  ASSERT_EQ(picture.width, 1);
  ASSERT_EQ(picture.height, 1);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(picture.pixels);
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[1], 0x22);
  EXPECT_EQ(bytes[2], 0x33);
  EXPECT_EQ(bytes[3], 0);
  FreePicture(&picture);
}

TEST(LoadTga, BottomUpRowsBecomeTopDown) {
  // File order P0 P1 (bottom row) P2 P3 (top row).
  std::vector<uint8_t> file = TgaFile(2, 2, 12);
  for (int p = 0; p < 4; ++p) {
    file[18 + p * 3] = static_cast<uint8_t>(p);
    file[19 + p * 3] = static_cast<uint8_t>(p + 10);
    file[20 + p * 3] = static_cast<uint8_t>(p + 20);
  }
  testsupport::WriteFileBytes("two.tga", file);
  Picture picture = LoadTga("two.tga");
  auto triple = [](uint32_t p) { return p | ((p + 10) << 8) | ((p + 20) << 16); };
  EXPECT_EQ(picture.pixels[0], triple(2));
  EXPECT_EQ(picture.pixels[1], triple(3));
  EXPECT_EQ(picture.pixels[2], triple(0));
  EXPECT_EQ(picture.pixels[3], triple(1));
  FreePicture(&picture);
}

TEST(LoadTga, HeaderFieldsOtherThanSizeAreIgnored) {
  // A top-down descriptor and a non-zero ID length are not honoured: the
  // pixel data always starts at byte 18 and runs bottom to top.
  std::vector<uint8_t> file = TgaFile(1, 2, 6);
  file[0] = 5;
  file[17] = 0x20;
  for (int i = 0; i < 6; ++i) file[18 + i] = static_cast<uint8_t>(i + 1);
  testsupport::WriteFileBytes("odd.tga", file);
  Picture picture = LoadTga("odd.tga");
  EXPECT_EQ(picture.pixels[0], 0x060504u);
  EXPECT_EQ(picture.pixels[1], 0x030201u);
  FreePicture(&picture);
}

TEST(LoadTga, FullScreenPictureAndTrailingBytes) {
  // Bytes after the pixel data (a footer) are ignored.
  std::vector<uint8_t> file = TgaFile(320, 200, 320 * 200 * 3 + 7, 0x5a);
  ASSERT_EQ(file.size(), 192018u + 7);
  file[18] = 1;  // first triple: bottom-left pixel
  testsupport::WriteFileBytes("full.tga", file);
  Picture picture = LoadTga("full.tga");
  EXPECT_EQ(picture.pixels[199 * 320], 0x5a5a01u);
  EXPECT_EQ(picture.pixels[0], 0x5a5a5au);
  FreePicture(&picture);
}

TEST(LoadTga, LargerThanAMegabyteIsRead) {
  std::vector<uint8_t> file = TgaFile(1000, 400, 1000 * 400 * 3);
  file.back() = 0x77;  // red of the top row's last pixel
  testsupport::WriteFileBytes("big.tga", file);
  Picture picture = LoadTga("big.tga");
  EXPECT_EQ(picture.pixels[999], 0x770000u);
  FreePicture(&picture);
}

struct BadTga {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* message;
};

TEST(LoadTga, BadFilesEndTheProgramNamingTheFile) {
  const BadTga cases[] = {
      {"short_header.tga", std::vector<uint8_t>(10, 0), "header"},
      {"zero_width.tga", TgaFile(0, 5, 30), "width or height is 0"},
      {"zero_height.tga", TgaFile(5, 0, 30), "width or height is 0"},
      {"one_byte_short.tga", TgaFile(2, 2, 11), "ends before its pixel data"},
      {"huge_header.tga", TgaFile(65535, 65535, 3), "ends before its pixel data"},
  };
  for (const BadTga& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFileBytes(c.name, c.bytes);
    EXPECT_EXIT(LoadTga(c.name), testing::ExitedWithCode(2),
                std::string("\"") + c.name + "\": .*" + c.message);
  }
  EXPECT_EXIT(LoadTga("missing.tga"), testing::ExitedWithCode(2),
              "cannot open \"missing.tga\" for reading: No such file or directory");
}

TEST(LoadTgaFromMemory, GivesThePictureTheFileGivesOrTheReasonItRefuses) {
  std::vector<uint8_t> good = TgaFile(3, 2, 18 + 5);
  for (size_t i = 18; i < good.size(); ++i) good[i] = static_cast<uint8_t>(i * 7);
  testsupport::WriteFileBytes("good.tga", good);
  Picture fromFile = LoadTga("good.tga");
  Picture fromMemory{};
  const char* reason = nullptr;
  ASSERT_TRUE(LoadTgaFromMemory(good.data(), good.size(), &fromMemory, &reason));
  ASSERT_EQ(fromMemory.width, 3);
  ASSERT_EQ(fromMemory.height, 2);
  EXPECT_EQ(std::vector<uint32_t>(fromMemory.pixels, fromMemory.pixels + 6),
            std::vector<uint32_t>(fromFile.pixels, fromFile.pixels + 6));
  FreePicture(&fromFile);
  FreePicture(&fromMemory);

  const BadTga cases[] = {
      {"empty", {}, "not a TGA picture: shorter than its 18-byte header"},
      {"short header", std::vector<uint8_t>(17, 0), "not a TGA picture: shorter than its 18-byte header"},
      {"zero width", TgaFile(0, 5, 30), "not a TGA picture: width or height is 0"},
      {"one byte short", TgaFile(2, 2, 11), "the TGA picture ends before its pixel data does"},
      {"huge header", TgaFile(65535, 65535, 3), "the TGA picture ends before its pixel data does"},
  };
  for (const BadTga& c : cases) {
    Picture picture{};
    reason = nullptr;
    EXPECT_FALSE(LoadTgaFromMemory(c.bytes.data(), c.bytes.size(), &picture, &reason)) << c.name;
    EXPECT_STREQ(reason, c.message) << c.name;
    EXPECT_EQ(picture.pixels, nullptr) << c.name;
  }
}

}  // namespace
