#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "archive/inflate_range.h"
#include "archive_fixtures.h"
#include "support/scratch_dir.h"

using archivetest::BitWriter;
using archivetest::Bytes;
using archivetest::NoiseBytes;
using archivetest::RawDeflate;
using archivetest::StoredBlocks;
using archivetest::TextBytes;

namespace {

constexpr uint32_t DataOffset = 100;  // the stream sits behind other bytes, as in an archive
constexpr uint8_t Guard = 0xEE;

struct Decoded {
  int32_t result;
  uint32_t delivered;
  Bytes bytes;  // the delivered bytes
};

// Writes junk, the stream and a tail of junk to a file and decodes a range of it.
Decoded Decode(const Bytes& stream, uint32_t skip, uint32_t count, uint32_t compressedSize, size_t tail = 64) {
  Bytes file = NoiseBytes(DataOffset, 77);
  file.insert(file.end(), stream.begin(), stream.end());
  const Bytes junk = NoiseBytes(tail, 78);
  file.insert(file.end(), junk.begin(), junk.end());
  testsupport::WriteFileBytes("entry.bin", file);
  const int descriptor = open("entry.bin", O_RDONLY);
  EXPECT_GE(descriptor, 0);
  Bytes destination(static_cast<size_t>(count) + 16, Guard);
  const InflateOutcome outcome =
      InflateRange(ArchiveFileOnDisk(descriptor, "entry.bin", file.size()), DataOffset, compressedSize, skip, count, destination.data());
  close(descriptor);
  for (size_t i = count; i < destination.size(); ++i) EXPECT_EQ(destination[i], Guard) << "written past the range";
  EXPECT_LE(outcome.delivered, count);
  destination.resize(std::min<size_t>(outcome.delivered, count));
  return {outcome.result, outcome.delivered, destination};
}

Decoded Decode(const Bytes& stream, uint32_t skip, uint32_t count) {
  return Decode(stream, skip, count, static_cast<uint32_t>(stream.size()));
}

// 100000 bytes with matches 30000 back, which reach across the window's 32768-byte
// boundaries, a run that copies from itself (distance 1) and text.
Bytes WindowCrossingContent() {
  const Bytes noise = NoiseBytes(30000, 5);
  Bytes content;
  for (int i = 0; i < 3; ++i) content.insert(content.end(), noise.begin(), noise.end());
  content.insert(content.end(), 5000, 'z');
  const Bytes text = TextBytes(5000);
  content.insert(content.end(), text.begin(), text.end());
  return content;
}

Bytes Slice(const Bytes& bytes, size_t from, size_t count) {
  from = std::min(from, bytes.size());
  count = std::min(count, bytes.size() - from);
  return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
}

}  // namespace

TEST(InflateRangeTest, DeliversExactlyTheRequestedRange) {
  const Bytes content = WindowCrossingContent();
  const uint32_t size = static_cast<uint32_t>(content.size());
  struct Range {
    uint32_t skip;
    uint32_t count;
  };
  const Range ranges[] = {{0, size},         {0, size - 1},     {0, 1},       {32767, 2},  {32768, 1},
                          {70000, 10000},    {65530, 40000},    {99990, 100}, {size, 10},  {size + 5000, 7}};
  for (const int level : {0, 1, 6, 9}) {  // stored blocks, then ever more matches
    const Bytes stream = RawDeflate(content, level);
    for (const Range& range : ranges) {
      const Decoded decoded = Decode(stream, range.skip, range.count);
      const Bytes expected = Slice(content, range.skip, range.count);
      EXPECT_EQ(decoded.result, 0) << "level " << level << " skip " << range.skip;
      EXPECT_EQ(decoded.delivered, expected.size()) << "level " << level << " skip " << range.skip;
      EXPECT_TRUE(decoded.bytes == expected) << "level " << level << " skip " << range.skip;
    }
  }
}

TEST(InflateRangeTest, DecodesFixedHuffmanBlocks) {
  const std::string text = "hello hello hello, evening star";
  const Bytes content(text.begin(), text.end());
  const Bytes stream = RawDeflate(content);
  ASSERT_EQ(stream[0] & 0x07, 0x03) << "expected one final fixed-code block";
  const Decoded decoded = Decode(stream, 0, static_cast<uint32_t>(content.size()));
  EXPECT_EQ(decoded.result, 0);
  EXPECT_EQ(decoded.bytes, content);
}

// The range step sees the output only window by window: a range inside the third
// window is complete at output byte 98303, and decoding stops there. A fault before
// that point is still found; one right after it is never reached.
TEST(InflateRangeTest, StopsAtTheWindowInWhichTheRangeCompletes) {
  const Bytes content = NoiseBytes(100000, 6);
  struct Case {
    uint32_t faultAt;  // output position of a block of type 3
    uint32_t skip;
    uint32_t count;
    int32_t result;
  };
  const Case cases[] = {
      {98304, 70000, 10000, 0},   // the window closes at 98303, before the fault
      {90000, 70000, 10000, -3},  // the fault lies inside the window that completes the range
      {98304, 90000, 8304, 0},    // the range ends with the window
      {98304, 90000, 8305, -3},   // one byte more needs the next window
  };
  for (const Case& c : cases) {
    Bytes stream = StoredBlocks(Slice(content, 0, c.faultAt), false);
    stream.push_back(0x07);  // BFINAL 1, BTYPE 11
    stream.resize(stream.size() + 8, 0);
    const Decoded decoded = Decode(stream, c.skip, c.count);
    EXPECT_EQ(decoded.result, c.result) << "fault at " << c.faultAt << ", range " << c.skip << "+" << c.count;
    if (c.result == 0) {
      EXPECT_EQ(decoded.delivered, c.count);
      EXPECT_TRUE(decoded.bytes == Slice(content, c.skip, c.count));
    }
  }
}

namespace {

// A dynamic block whose code-length code has two codes of one bit, 0 (the literal
// length 0) and 18 (a run of 11 to 138 zeros), then two runs of 138: 276 lengths
// where HLIT 0 and HDIST 0 announce 258.
Bytes RepeatPastAnnouncedLengths() {
  BitWriter bits;
  bits.Put(1, 1);  // BFINAL
  bits.Put(2, 2);  // dynamic codes
  bits.Put(0, 5);  // HLIT: 257 literal/length codes
  bits.Put(0, 5);  // HDIST: 1 distance code
  bits.Put(0, 4);  // HCLEN: lengths of the codes 16, 17, 18, 0
  bits.Put(0, 3);
  bits.Put(0, 3);
  bits.Put(1, 3);
  bits.Put(1, 3);
  for (int run = 0; run < 2; ++run) {
    bits.PutCode(1, 1);  // code 18
    bits.Put(127, 7);    // 138 zeros
  }
  bits.Put(0, 16);
  return bits.bytes;
}

// One final fixed-code block holding the codes given as (code, length) pairs.
Bytes FixedBlock(std::initializer_list<std::pair<uint32_t, int>> codes) {
  BitWriter bits;
  bits.Put(1, 1);
  bits.Put(1, 2);
  for (const auto& [code, length] : codes) bits.PutCode(code, length);
  bits.Put(0, 16);
  return bits.bytes;
}

}  // namespace

TEST(InflateRangeTest, InvalidDataGivesMinusThree) {
  const Bytes wrongNlen = {0x01, 0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e'};
  Bytes typeThreeAfterValidBlock = StoredBlocks(TextBytes(1000), false);
  typeThreeAfterValidBlock.push_back(0x07);
  const struct {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"stored block with a wrong NLEN", wrongNlen},
      {"block type 3", {0x07, 0x00, 0x00}},
      {"block type 3 after a valid block", typeThreeAfterValidBlock},
      {"code-length repeat past the announced lengths", RepeatPastAnnouncedLengths()},
      {"literal/length code 286", FixedBlock({{0xC6, 8}})},
      {"distance code 30", FixedBlock({{'a' + 0x30, 8}, {1, 7}, {30, 5}})},
      {"distance before the first output byte", FixedBlock({{1, 7}, {0, 5}})},
  };
  for (const auto& c : cases) {
    const Decoded decoded = Decode(c.stream, 0, 2000);
    EXPECT_EQ(decoded.result, -3) << c.what;
  }
}

TEST(InflateRangeTest, InputEndingBeforeTheFinalBlockGivesMinusTwo) {
  // Sixteen letters in no order: Huffman codes, hardly any matches, a long stream.
  Bytes content = NoiseBytes(100000, 9);
  for (uint8_t& byte : content) byte = static_cast<uint8_t>('a' + (byte & 0x0F));
  const Bytes stream = RawDeflate(content, 1);
  ASSERT_GT(stream.size(), 9000u);
  const uint32_t size = static_cast<uint32_t>(stream.size());
  struct Case {
    const char* what;
    size_t keep;        // bytes of the stream in the file, followed by nothing
    uint32_t declared;  // the compressed size the caller passes
    int32_t result;
  };
  const Case cases[] = {
      {"file cut in the middle", stream.size() / 2, size, -2},
      {"file cut after one byte", 1, size, -2},
      {"compressed size understated", stream.size(), 100, -2},
      {"whole stream", stream.size(), size, 0},
  };
  for (const Case& c : cases) {
    const Decoded decoded = Decode(Slice(stream, 0, c.keep), 0, static_cast<uint32_t>(content.size()), c.declared, 0);
    EXPECT_EQ(decoded.result, c.result) << c.what;
    if (c.result == 0) {
      EXPECT_TRUE(decoded.bytes == content) << c.what;
    }
  }
}

TEST(InflateRangeDeathTest, ClosedArchiveFileEndsTheProgram) {
  const Bytes stream = RawDeflate(TextBytes(100));
  Bytes destination(100);
  EXPECT_EXIT(InflateRange(ArchiveFileOnDisk(-1, "temp.dat", 0), 0, static_cast<uint32_t>(stream.size()), 0, 100,
                           destination.data()),
              testing::ExitedWithCode(2), "\"temp.dat\": .*the archive is closed");
}
