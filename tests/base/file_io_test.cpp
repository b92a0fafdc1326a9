/*
 * Checks that a failing file step ends the process with status 2 and a message naming the file,
 * that bytes survive a write and read back, and that the frame buffers start at zero and fill
 * bytewise.
 */
#include "base/file_io.h"

#include <gtest/gtest.h>

#include "base/frame_buffer.h"
#include "support/scratch_dir.h"

namespace {

TEST(RunTimeIoErrorDeathTest, NamesTheOperationTheFileAndTheReason) {
  // Anchored at both ends, so this line must be all of standard error; the pattern below may match
  // anywhere in it.
  EXPECT_EXIT(OpenFileOrFail("temp.tga", "rb"), testing::ExitedWithCode(2),
              "^[a-z_-]+: cannot open \"temp.tga\" for reading: No such file or directory\n$");
  EXPECT_EXIT(DeleteTempFile("temp.dat"), testing::ExitedWithCode(2),
              "cannot delete \"temp.dat\": No such file or directory");
}

TEST(RunTimeIoErrorDeathTest, ShortReadIsAFailure) {
  testsupport::WriteFileBytes("short.bin", {1, 2, 3});
  // Asking for 8 bytes of a 3-byte file must end the child process that runs this block.
  EXPECT_EXIT(
      {
        std::FILE* file = OpenFileOrFail("short.bin", "rb");
        uint8_t buffer[8];
        ReadFileOrFail(file, buffer, sizeof buffer, "short.bin");
      },
      testing::ExitedWithCode(2), "\"short.bin\": the file ends too early");
}

TEST(FileIoTest, WholeFileRoundTripAndDelete) {
  const uint8_t bytes[] = {0, 1, 2, 255};
  WriteWholeFileOrFail("temp.xm", bytes, sizeof bytes);
  EXPECT_EQ(ReadWholeFileOrFail("temp.xm"), std::vector<uint8_t>(bytes, bytes + 4));
  DeleteTempFile("temp.xm");
  EXPECT_FALSE(testsupport::FileExists("temp.xm"));
}

TEST(FrameBufferTest, ZeroAtStartAndFilledBytewise) {
  // Holds only while nothing earlier in this process has written to WorkBuffer.
  for (uint32_t pixel : WorkBuffer) ASSERT_EQ(pixel, 0u);
  FillFrame(255);
  EXPECT_EQ(FrameBuffer[0], 0xFFFFFFFFu);
  EXPECT_EQ(FrameBuffer[FramePixels - 1], 0xFFFFFFFFu);
  // The byte repeats in all four bytes of a pixel; storing the value per pixel would give
  // 0x00000012.
  FillFrame(0x12);
  EXPECT_EQ(FrameBuffer[123], 0x12121212u);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(FrameBuffer)[FrameBytes - 1], 0x12);
  FillFrame(0);
  for (uint32_t pixel : FrameBuffer) ASSERT_EQ(pixel, 0u);
}

}  // namespace
