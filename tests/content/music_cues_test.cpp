// The pictures and the music meet where the show's table says: every flash of the
// show, and the picture shown over the sphere for one row, falls on a row where
// the module strikes an accent. The module is read by libopenmpt, not by our code.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <set>
#include <string>
#include <vector>

#include "app/show_table.h"
#include "content_support.h"

namespace {
using namespace contenttest;

// The module's percussive hits and stabs. The closed hat ticks on every other row
// and the pitched voices play through, so neither marks a row out.
const std::set<std::string> AccentInstruments = {"kick", "snare", "open hat", "crash", "boom", "minor stab", "major stab"};

class MusicCues : public testing::Test {
 protected:
  void SetUp() override {
    module = BuiltModule();
    ASSERT_FALSE(module.empty());
    player = openmpt_module_create_from_memory2(module.data(), module.size(), openmpt_log_func_silent, nullptr,
                                                openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(player, nullptr);
    for (int32_t i = 0; i < openmpt_module_get_num_instruments(player); ++i) {
      const char* name = openmpt_module_get_instrument_name(player, i);
      if (AccentInstruments.count(name) != 0) accents.insert(i + 1);  // cells count instruments from 1
      openmpt_free_string(name);
    }
    ASSERT_EQ(accents.size(), AccentInstruments.size()) << "the module's instruments are not the ones expected";
  }
  void TearDown() override {
    if (player != nullptr) openmpt_module_destroy(player);
  }

  // The instruments struck on a row of an order, one a channel.
  std::vector<int> Struck(int order, int row) const {
    std::vector<int> struck;
    const int32_t pattern = openmpt_module_get_order_pattern(player, order);
    for (int32_t channel = 0; channel < openmpt_module_get_num_channels(player); ++channel) {
      const int note = openmpt_module_get_pattern_row_channel_command(player, pattern, row, channel,
                                                                      OPENMPT_MODULE_COMMAND_NOTE);
      const int instrument = openmpt_module_get_pattern_row_channel_command(player, pattern, row, channel,
                                                                            OPENMPT_MODULE_COMMAND_INSTRUMENT);
      if (note >= 1 && note <= 120) struck.push_back(instrument);  // not a key off, cut or fade
    }
    return struck;
  }
  bool HasAccent(int order, int row) const {
    for (int instrument : Struck(order, row)) {
      if (accents.count(instrument) != 0) return true;
    }
    return false;
  }

  std::vector<uint8_t> module;
  openmpt_module* player = nullptr;
  std::set<int> accents;
};

// A flash over two rows in a row is one flash, heard once on its first row. The
// frame at a scene's end order is only that order's first, so the rows counted are
// those of the scene's own orders.
TEST_F(MusicCues, EveryFlashOfTheShowFallsOnAnAccent) {
  ASSERT_EQ(openmpt_module_get_num_orders(player), ShowEndOrder() + 1);
  int flashes = 0;
  for (int scene = 1; scene <= SceneCount; ++scene) {
    const TimelineScene& facts = SceneFacts(scene);
    for (int order = facts.firstOrder; order < facts.endOrder; ++order) {
      const RowSet rows = FlashRows(scene, order);
      for (int row = 0; row < PatternRows; ++row) {
        if (!HasRow(rows, row) || HasRow(rows, row - 1)) continue;
        ++flashes;
        EXPECT_TRUE(HasAccent(order, row / facts.rowScaler))
            << "scene " << scene << " flashes at order " << order << " row " << row << " with no hit in the music";
      }
    }
  }
  EXPECT_GT(flashes, 50) << "the table's flashes were not found";
}

TEST_F(MusicCues, ThePictureOverTheSphereLandsOnAnAccent) {
  EXPECT_TRUE(HasAccent(OrderOf(NotFactOrder), NotFactRow));
}

// The test's own yardstick: rows between the plane's flashes, where the beat does
// not strike, are told apart from its flashes.
TEST_F(MusicCues, ARowWithoutAHitIsNoAccent) {
  const int order = OrderOf({ScenePlane, 0});
  int quiet = 0;
  for (int row = 0; row < PatternRows; ++row) {
    if (!IsFlashRow(ScenePlane, order, row) && !HasAccent(order, row)) ++quiet;
  }
  EXPECT_GT(quiet, PatternRows / 2);
}

}  // namespace
