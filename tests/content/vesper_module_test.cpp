// The show's module as a file: its layout walked byte by byte, and two independent
// players (libxmp and libopenmpt) reading it without complaint and agreeing on its
// orders, rows and length.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <string>
#include <vector>

#include "content_support.h"

namespace {
using namespace contenttest;

// Reads the built module's little-endian header fields at fixed offsets, then uses the lengths
// stored in the file to step through its patterns and instruments. Two more tests hand the same
// bytes to libxmp, which plays them to the end, and to libopenmpt, which loads them. The fixture
// fetches the bytes before each test, and the constants Orders, Rows, FramesPerRow and SongFrames
// are the yardstick for what is found. Le16 and Le32 do not check their range, so a caller must
// know that the bytes from at onwards exist.
uint32_t Le16(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) { return Le16(bytes, at) | (Le16(bytes, at + 2) << 16); }

class VesperModule : public testing::Test {
 protected:
  void SetUp() override {
    module = BuiltModule();
    // The fixed headers end at byte 336: 60 + 276, which is also 80 plus the 256 order entries. A
    // fatal failure here keeps the test body from running, so the fixed offsets below 336 can be
    // read without further checks.
    ASSERT_GT(module.size(), 336u);
  }
  std::vector<uint8_t> module;
};

// Walks every header the way FastTracker II lays them out; the walk must end on the
// file's last byte, so no length anywhere is off.
TEST_F(VesperModule, IsAnXm0104WhosePartsAddUpToTheFile) {
  const std::vector<uint8_t>& m = module;
  EXPECT_EQ(std::string(m.begin(), m.begin() + 17), "Extended Module: ");
  EXPECT_EQ(m[37], 0x1A);
  EXPECT_EQ(Le16(m, 58), 0x0104u);
  ASSERT_EQ(Le32(m, 60), 276u);
  EXPECT_EQ(Le16(m, 64), static_cast<uint32_t>(Orders));
  EXPECT_EQ(Le16(m, 66), 0u);  // restart position
  const uint32_t channels = Le16(m, 68), patterns = Le16(m, 70), instruments = Le16(m, 72);
  EXPECT_EQ(channels % 2, 0u);
  EXPECT_EQ(Le16(m, 74) & 1, 1u);  // linear frequencies
  EXPECT_EQ(Le16(m, 76), 6u);
  EXPECT_EQ(Le16(m, 78), 175u);
  // Each played order must name a stored pattern, and the rest of the 256-entry table must be
  // zero.
  for (int order = 0; order < Orders; ++order) EXPECT_LT(m[80 + order], patterns) << "order " << order;
  for (int order = Orders; order < 256; ++order) EXPECT_EQ(m[80 + order], 0) << "unused order " << order;

  size_t at = 60 + 276;
  for (uint32_t pattern = 0; pattern < patterns; ++pattern) {
    ASSERT_LE(at + 9, m.size());
    ASSERT_EQ(Le32(m, at), 9u);
    EXPECT_EQ(Le16(m, at + 5), static_cast<uint32_t>(Rows)) << "pattern " << pattern;
    // The 9-byte pattern header holds its own length, a packing type, the row count at 5 and the
    // packed size at 7; the cells follow it directly.
    const size_t end = at + 9 + Le16(m, at + 7);
    ASSERT_LE(end, m.size());
    // The packed cells must fill exactly rows x channels.
    size_t cells = 0;
    for (size_t p = at + 9; p < end; ++cells) {
      const uint8_t flags = m[p];
      // A set top bit marks a packed cell whose low five bits each announce one following byte:
      // 0x83 has two, so the cell takes 3 bytes, and 0x80 alone is an empty cell of 1 byte.
      // Without the top bit the byte is itself the note, and four more bytes follow.
      if (flags & 0x80) {
        p += 1 + __builtin_popcount(flags & 0x1F);
      } else {
        EXPECT_GE(flags, 1);
        EXPECT_LE(flags, 97) << "note";
        p += 5;
      }
      // A cell that ran over the pattern's end would make the walk read the next header as cells.
      ASSERT_LE(p, end);
    }
    EXPECT_EQ(cells, static_cast<size_t>(Rows) * channels) << "pattern " << pattern;
    at = end;
  }
  for (uint32_t instrument = 0; instrument < instruments; ++instrument) {
    ASSERT_LE(at + 263, m.size());
    ASSERT_EQ(Le32(m, at), 263u) << "instrument " << instrument;
    // One sample per instrument is what lets the walk find the next instrument by adding a single
    // sample header and its data.
    ASSERT_EQ(Le16(m, at + 27), 1u);
    ASSERT_EQ(Le32(m, at + 29), 40u);
    const uint32_t volumePoints = m[at + 225];
    EXPECT_LE(volumePoints, 12u);
    const size_t sample = at + 263;
    const uint32_t length = Le32(m, sample), loopStart = Le32(m, sample + 4), loopLength = Le32(m, sample + 8);
    const uint8_t type = m[sample + 14];
    // Bit 0x10 of the type marks 16-bit data. Lengths and loop points are in bytes, so an odd
    // length would split a sample.
    EXPECT_EQ(type & 0x10, 0x10) << "16-bit samples";
    EXPECT_EQ(length % 2, 0u);
    // The low two bits choose the kind of loop; at zero the loop fields are not used and go
    // unchecked.
    if ((type & 3) != 0) {
      EXPECT_GT(loopLength, 0u);
      EXPECT_LE(loopStart + loopLength, length) << "instrument " << instrument;
    }
    EXPECT_GT(length, 0u);
    at = sample + 40 + length;
  }
  EXPECT_EQ(at, m.size());
}

struct XmpRow {
  int order, row;
  uint64_t frame;
};

TEST_F(VesperModule, LibxmpPlaysEveryOrderAndRowInSequence) {
  testsupport::WriteFileBytes("Vesper.xm", module);
  xmp_context context = xmp_create_context();
  ASSERT_EQ(xmp_load_module(context, "Vesper.xm"), 0);
  xmp_module_info info{};
  xmp_get_module_info(context, &info);
  EXPECT_NE(std::string(info.mod->type).find("XM 1.04"), std::string::npos) << info.mod->type;
  EXPECT_EQ(info.mod->len, Orders);
  EXPECT_EQ(info.mod->spd, 6);
  EXPECT_EQ(info.mod->bpm, 175);
  for (int pattern = 0; pattern < info.mod->pat; ++pattern) EXPECT_EQ(info.mod->xxp[pattern]->rows, Rows);

  std::vector<XmpRow> rows;
  ASSERT_EQ(xmp_start_player(context, 44100, 0), 0);
  xmp_frame_info frame{};
  uint64_t sample = 0;
  // Each call plays one tick. At 175 BPM a tick lasts 2.5 / 175 s, exactly 630 frames at 44100 Hz,
  // so a row of 6 ticks takes 3780 frames and no rounding builds up.
  while (xmp_play_frame(context) == 0) {
    xmp_get_frame_info(context, &frame);
    // The player starts over after the last row. Leaving before the tick is added keeps the repeat
    // out of both the row list and the total.
    if (frame.loop_count > 0) break;
    // The ticks of a row share one entry, stamped with the frames played before its first tick.
    if (rows.empty() || rows.back().order != frame.pos || rows.back().row != frame.row) {
      rows.push_back({frame.pos, frame.row, sample});
    }
    // Format 0 gives 16-bit stereo, 4 bytes a frame.
    sample += static_cast<uint64_t>(frame.buffer_size) / 4;
  }
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);

  ASSERT_EQ(rows.size(), static_cast<size_t>(Orders * Rows));
  for (size_t i = 0; i < rows.size(); ++i) {
    // Entry i must be row i % Rows of order i / Rows, so a jump, an early break or a skipped row
    // shows at the first entry it shifts.
    ASSERT_EQ(rows[i].order, static_cast<int>(i) / Rows) << "row change " << i;
    ASSERT_EQ(rows[i].row, static_cast<int>(i) % Rows) << "row change " << i;
    ASSERT_EQ(rows[i].frame, i * FramesPerRow) << "row change " << i;
  }
  EXPECT_EQ(sample, SongFrames);
}

// Called by libopenmpt for each log message; user is the test's string, which has to outlive the
// module.
void CollectLog(const char* message, void* user) {
  static_cast<std::string*>(user)->append(message).append("\n");
}

TEST_F(VesperModule, LibopenmptLoadsItWithoutWarnings) {
  std::string log;
  int error = 0;
  openmpt_module* loaded = openmpt_module_create_from_memory2(module.data(), module.size(), CollectLog, &log,
                                                             openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
  ASSERT_NE(loaded, nullptr) << "error " << error << ": " << log;
  const char* warnings = openmpt_module_get_metadata(loaded, "warnings");
  const char* type = openmpt_module_get_metadata(loaded, "type");
  EXPECT_STREQ(warnings, "");
  EXPECT_STREQ(type, "xm");
  // libopenmpt hands these strings to the caller, so they are freed with its own function, after
  // the checks that read them.
  openmpt_free_string(warnings);
  openmpt_free_string(type);
  EXPECT_EQ(log, "");
  EXPECT_EQ(openmpt_module_get_num_orders(loaded), Orders);
  EXPECT_EQ(openmpt_module_get_num_subsongs(loaded), 1);
  // Its estimate counts ticks in whole frames at its own rate, so it is a little short.
  EXPECT_NEAR(openmpt_module_get_duration_seconds(loaded), static_cast<double>(SongFrames) / 44100.0, 0.5);
  openmpt_module_destroy(loaded);
}

}  // namespace
