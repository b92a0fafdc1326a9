/*
 * Checks the byte scrambling and the unpacking of datafiles built on it. MakeDatafile builds a
 * header and a scrambled payload, the test writes them to "Vesper.dat", and UnpackDatafile turns
 * that into "temp.dat". A wrong signature or a short file leads to a message while the output is
 * still written. A missing or oversized datafile and an unwritable output end the program with
 * code 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/datafile.h"
#include "archive/scramble.h"
#include "archive_fixtures.h"
#include "support/scratch_dir.h"
#include "support/user_texts.h"

using archivetest::Bytes;
using archivetest::MakeDatafile;
using archivetest::NoiseBytes;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Unpacks "Vesper.dat" into "temp.dat" and returns what the message box said.
std::string UnpackAndCaptureMessages() {
  // Capturing has to start before the call and is ended by GetCapturedStderr. The death tests call
  // UnpackDatafile directly, because EXPECT_EXIT collects the child's error output itself.
  testing::internal::CaptureStderr();
  UnpackDatafile("Vesper.dat", "temp.dat", nullptr);
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(ScrambleTest, UnscrambleUndoesScrambleAtEveryKeyAndRotation) {
  // 2048 indices: the key byte wraps eight times and every rotation count meets every key.
  for (uint32_t index = 0; index < 2048; ++index) {
    for (uint32_t value = 0; value < 256; ++value) {
      const uint8_t byte = static_cast<uint8_t>(value);
      // Both directions are checked, so at each index the two functions are exact inverses and no
      // two bytes share a scrambled value.
      ASSERT_EQ(UnscrambleByte(ScrambleByte(byte, index), index), byte) << "index " << index;
      ASSERT_EQ(ScrambleByte(UnscrambleByte(byte, index), index), byte) << "index " << index;
    }
  }
}

TEST(ScrambleTest, ScrambledKeyByteUnscramblesToItself) {
  for (uint32_t index = 0; index < 1024; ++index) {
    // The key is the low byte of the index plus a fixed offset, so it repeats every 256 indices
    // and the loop meets each key value four times.
    const uint8_t key = static_cast<uint8_t>((index + ScrambleKeyOffset) & 0xFF);
    EXPECT_EQ(UnscrambleByte(key, index), key) << "index " << index;
  }
}

// Datafiles made once must stay readable: these bytes pin the key and rotation offsets.
TEST(ScrambleTest, KnownBytesKeepTheirScrambledValues) {
  struct Case {
    uint32_t index;
    uint8_t plain;
    uint8_t scrambled;
  };
  // The round trips above would still pass if both functions changed in the same way; fixed pairs
  // catch that. Indices 0 and 256 share a key byte, as the key repeats after 256 steps.
  const Case cases[] = {{0, 0x50, 0xA5}, {1, 0x4B, 0x1E}, {2, 0x03, 0xC6}, {3, 0x04, 0x45},
                        {4, 0x00, 0xF9}, {255, 0xFF, 0x82}, {256, 0x41, 0x2D}, {1000, 0x80, 0x98}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScrambleByte(c.plain, c.index), c.scrambled) << "index " << c.index;
    EXPECT_EQ(UnscrambleByte(c.scrambled, c.index), c.plain) << "index " << c.index;
  }
}

TEST(DatafileTest, UnpacksThePayloadWhateverTheHeaderBytesHold) {
  const Bytes payload = NoiseBytes(5000, 1);
  // The output must be the same for all three fills, which shows that the unpacker does not depend
  // on those header bytes.
  for (const uint8_t fill : {0x00, 0x20, 0xFF}) {
    WriteFileBytes("Vesper.dat", MakeDatafile(payload, fill));
    WriteFileBytes("temp.dat", Bytes(9, 0x55));  // an older output is replaced
    EXPECT_EQ(UnpackAndCaptureMessages(), "") << "fill " << int(fill);
    EXPECT_EQ(ReadFileBytes("temp.dat"), payload) << "fill " << int(fill);
  }
}

TEST(DatafileTest, HeaderWithoutPayloadGivesEmptyOutput) {
  // A payload of zero bytes is valid, so no message is expected, in contrast to a file that is
  // shorter than the header.
  WriteFileBytes("Vesper.dat", MakeDatafile({}));
  EXPECT_EQ(UnpackAndCaptureMessages(), "");
  EXPECT_TRUE(ReadFileBytes("temp.dat").empty());
}

TEST(DatafileTest, WrongSignatureShowsInvalidDatafileAndStillWritesThePayload) {
  const Bytes payload = NoiseBytes(700, 2);
  // The first three differ from the real signature in the case of the first letter, the case of
  // the last letter, and the last character, so the comparison must be exact over all 13
  // characters.
  for (const char* signature : {"tallowcaskPak", "TallowcaskPaK", "TallowcaskPa!", "PK\x03\x04PK\x03\x04PK\x03\x04P"}) {
    Bytes datafile = MakeDatafile(payload);
    // Copies exactly 13 characters without the terminator, so the rest of the header and the
    // payload stay untouched.
    std::copy(signature, signature + 13, datafile.begin());
    WriteFileBytes("Vesper.dat", datafile);
    EXPECT_NE(UnpackAndCaptureMessages().find(usertext::InvalidDatafile), std::string::npos) << signature;
    EXPECT_EQ(ReadFileBytes("temp.dat"), payload) << signature;
  }
}

// Too short to hold the header: invalid, whatever the first bytes are, and nothing to unpack.
TEST(DatafileTest, FileShorterThanTheHeaderIsInvalidAndGivesEmptyOutput) {
  const Bytes full = MakeDatafile(NoiseBytes(40, 3));
  // At 13 bytes the correct signature is complete and the file is still invalid, so the length
  // matters as well as the signature.
  for (const size_t size : {0, 5, 13, 31}) {
    WriteFileBytes("Vesper.dat", Bytes(full.begin(), full.begin() + static_cast<long>(size)));
    EXPECT_NE(UnpackAndCaptureMessages().find(usertext::InvalidDatafile), std::string::npos) << size;
    EXPECT_TRUE(ReadFileBytes("temp.dat").empty()) << size;
  }
}

TEST(DatafileTest, LargestDatafileIsUnpackedWhole) {
  Bytes datafile = MakeDatafile({});
  // Fills the file up to exactly the capacity, the largest size that must be accepted. The added
  // bytes count as scrambled payload.
  datafile.resize(DatafileCapacity, 0x3C);
  WriteFileBytes("Vesper.dat", datafile);
  EXPECT_EQ(UnpackAndCaptureMessages(), "");
  const Bytes out = ReadFileBytes("temp.dat");
  ASSERT_EQ(out.size(), DatafileCapacity - DatafileHeaderSize);
  // The scramble index counts from 0 at the first payload byte, not at the start of the file, so
  // the last byte has the payload size minus one as its index.
  EXPECT_EQ(out.back(), UnscrambleByte(0x3C, DatafileCapacity - DatafileHeaderSize - 1));
}

TEST(DatafileDeathTest, DatafileLargerThanTheBufferEndsTheProgram) {
  WriteFileBytes("Vesper.dat", MakeDatafile({}));
  // One byte over the limit is enough to be refused.
  std::filesystem::resize_file("Vesper.dat", DatafileCapacity + 1);
  EXPECT_EXIT(UnpackDatafile("Vesper.dat", "temp.dat", nullptr), testing::ExitedWithCode(2),
              "\"Vesper.dat\": larger than 10000000 bytes");
  // The child process works in the same directory, so this shows that the size is checked before
  // the output is created.
  EXPECT_FALSE(testsupport::FileExists("temp.dat"));
}

TEST(DatafileDeathTest, MissingDatafileEndsTheProgram) {
  EXPECT_EXIT(UnpackDatafile("Vesper.dat", "temp.dat", nullptr), testing::ExitedWithCode(2),
              "cannot open \"Vesper.dat\" for reading: No such file or directory");
}

TEST(DatafileDeathTest, UnwritableOutputEndsTheProgram) {
  WriteFileBytes("Vesper.dat", MakeDatafile(NoiseBytes(10, 4)));
  // A folder in the output's place makes opening it for writing fail, although the datafile itself
  // is valid.
  std::filesystem::create_directory("blocked");
  EXPECT_EXIT(UnpackDatafile("Vesper.dat", "blocked", nullptr), testing::ExitedWithCode(2),
              "cannot open \"blocked\" for writing");
  std::filesystem::remove("blocked");
}
