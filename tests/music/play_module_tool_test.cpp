// vesper-play-module --virtual against an independent player's timeline (libxmp's):
// every change of order or row, and the end, within 6 ms, for our module and for
// modules made by other people.
#include <gtest/gtest.h>
#include <xmp.h>

#include <sstream>
#include <string>
#include <vector>

#include "music/music_support.h"

namespace {
using testsupport::RunCommand;
using testsupport::ToolPath;

// The moment a new order or row starts. The sample counts stereo frames at 44100 Hz from the start
// of the song; with a scaler of 4 the row holds quarters of rows.
struct Change {
  uint64_t sample;
  int order, row;
};

// The changes in the order they are heard, and the sample at which the song is over.
struct Timeline {
  std::vector<Change> changes;
  uint64_t end = 0;
};

// libxmp renders tick by tick; each tick's buffer size gives its first sample exactly.
Timeline XmpTimeline(const std::string& path) {
  Timeline timeline;
  xmp_context context = xmp_create_context();
  // An ASSERT cannot be used in a function that returns a value, so the failure is added and an
  // empty timeline returned; the callers stop at their check for more than 10 changes.
  if (xmp_load_module(context, path.c_str()) != 0) {
    xmp_free_context(context);
    ADD_FAILURE() << "libxmp cannot load " << path;
    return timeline;
  }
  // Format 0 is libxmp's default of signed 16-bit stereo, four bytes a frame; the division of the
  // buffer size below relies on it.
  xmp_start_player(context, 44100, 0);
  xmp_frame_info info{};
  uint64_t sample = 0;
  // No real position is -1, so the very first row is recorded as a change too.
  int order = -1, row = -1;
  while (xmp_play_frame(context) == 0) {
    xmp_get_frame_info(context, &info);
    // Leaves before the tick is recorded or counted, so the repeat adds no change and the sample
    // stays at the true end.
    if (info.loop_count > 0) break;  // the song is over and starts again
    if (info.pos != order || info.row != row) {
      timeline.changes.push_back({sample, info.pos, info.row});
      order = info.pos;
      row = info.row;
    }
    // Added after the change is recorded, so a change carries the first sample of its tick. At
    // tempo 125 a tick is 3528 bytes, thus 882 frames.
    sample += static_cast<uint64_t>(info.buffer_size) / 4;
  }
  timeline.end = sample;
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return timeline;
}

// Reads the tool's lines of "sample order row" and its "end sample" line. The path stands in
// single quotes for the shell and so must not contain one; the options are appended as they are
// and must begin with a space.
Timeline ToolTimeline(const std::string& path, const std::string& options = "") {
  Timeline timeline;
  std::string output;
  const int status = RunCommand(ToolPath("vesper-play-module") + " '" + path + "' --virtual" + options, &output);
  EXPECT_EQ(status, 0) << output;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    // Tested first, since the word "end" would fail to parse as a sample number.
    if (line.rfind("end ", 0) == 0) {
      std::string word;
      fields >> word >> timeline.end;
      continue;
    }
    Change change{};
    fields >> change.sample >> change.order >> change.row;
    EXPECT_FALSE(fields.fail()) << "unexpected line: " << line;
    timeline.changes.push_back(change);
  }
  return timeline;
}

void ExpectSameTimeline(const std::string& path) {
  const Timeline expected = XmpTimeline(path);
  const Timeline got = ToolTimeline(path);
  // Two empty timelines would agree with each other; this makes sure there is something to
  // compare.
  ASSERT_GT(expected.changes.size(), 10u);
  ASSERT_EQ(got.changes.size(), expected.changes.size()) << path;
  for (size_t i = 0; i < expected.changes.size(); ++i) {
    const Change& want = expected.changes[i];
    const Change& have = got.changes[i];
    ASSERT_EQ(have.order, want.order) << "change " << i;
    ASSERT_EQ(have.row, want.row) << "change " << i;
    // The smaller is taken from the larger because the samples are unsigned and a negative
    // difference would wrap to a huge one. The tolerance is 44100 * 6 / 1000 = 264 samples.
    const uint64_t apart = have.sample > want.sample ? have.sample - want.sample : want.sample - have.sample;
    ASSERT_LE(apart, musictest::Tolerance) << "change " << i << " at sample " << want.sample;
  }
  const uint64_t apart = got.end > expected.end ? got.end - expected.end : expected.end - got.end;
  EXPECT_LE(apart, musictest::Tolerance);
}

TEST(PlayModuleTool, AgreesWithAnotherPlayerOnOurModule) {
  tinyxm::Song song = tinyxm::ThreeOrderSong();
  // A tempo change in the second order and a speed change in the third move the rows off the grid.
  song.patterns[1].cells.push_back({8, 0, 0, 0, 0, 0x0F, 150});
  // The speed change goes into a pattern of its own, so pattern 0 itself stays as it was.
  song.patterns.push_back(song.patterns[0]);
  // In XM the effect 0x0F does both jobs: a value below 32 sets the ticks per row, as 4 does here,
  // and one from 32 up sets the tempo, as 150 does above.
  song.patterns[2].cells.push_back({3, 1, 0, 0, 0, 0x0F, 4});
  // Pattern 0 comes again at the end, now under the changed tempo and speed, which last until
  // something else sets them.
  song.orders = {0, 1, 2, 0};
  testsupport::WriteFileBytes("ours.xm", tinyxm::Build(song));
  ExpectSameTimeline(testsupport::ScratchDir() + "/ours.xm");
}

// At scaler 4 each row of the other player's timeline becomes four steps, a quarter of
// the row's length apart, also where tempo and speed change.
TEST(PlayModuleTool, ScalerFourCountsTheQuartersOfEachRow) {
  tinyxm::Song song = tinyxm::ThreeOrderSong();
  song.patterns[1].cells.push_back({8, 0, 0, 0, 0, 0x0F, 150});
  song.patterns.push_back(song.patterns[0]);
  song.patterns[2].cells.push_back({3, 1, 0, 0, 0, 0x0F, 4});
  song.orders = {0, 1, 2};
  testsupport::WriteFileBytes("ours.xm", tinyxm::Build(song));
  const std::string path = testsupport::ScratchDir() + "/ours.xm";
  const Timeline rows = XmpTimeline(path);
  const Timeline quarters = ToolTimeline(path, " --scaler 4");
  ASSERT_GT(rows.changes.size(), 10u);
  ASSERT_EQ(quarters.changes.size(), rows.changes.size() * 4);
  for (size_t i = 0; i < quarters.changes.size(); ++i) {
    const Change& row = rows.changes[i / 4];
    // A row ends where the next change begins, and the last row at the end of the song.
    const uint64_t rowEnd = i / 4 + 1 < rows.changes.size() ? rows.changes[i / 4 + 1].sample : rows.end;
    // Multiplied before dividing, to keep the fraction. For a row from sample 10000 to 14000, the
    // quarter with i % 4 = 3 is due at 10000 + 4000 * 3 / 4 = 13000.
    const uint64_t want = row.sample + (rowEnd - row.sample) * (i % 4) / 4;
    const Change& have = quarters.changes[i];
    ASSERT_EQ(have.order, row.order) << "step " << i;
    // Row 5 gives the steps 20, 21, 22 and 23.
    ASSERT_EQ(have.row, row.row * 4 + static_cast<int>(i % 4)) << "step " << i;
    const uint64_t apart = have.sample > want ? have.sample - want : want - have.sample;
    ASSERT_LE(apart, musictest::Tolerance) << "step " << i << " due at sample " << want;
  }
  std::string output;
  // A scaler of 0 must be refused with status 1 and a message naming the option; 2>&1 brings
  // stderr into the output searched.
  EXPECT_EQ(RunCommand(ToolPath("vesper-play-module") + " ours.xm --virtual --scaler 0 2>&1", &output), 1);
  EXPECT_NE(output.find("--scaler"), std::string::npos) << output;
}

class PlayModuleOnOthersModules : public testing::TestWithParam<const char*> {};

TEST_P(PlayModuleOnOthersModules, AgreesWithAnotherPlayer) {
  const std::string path = std::string("/usr/share/games/bomberclone/music/") + GetParam();
  // Without the package the test fails instead of being skipped.
  ASSERT_TRUE(testsupport::FileExists(path)) << path << " comes with the package bomberclone-data";
  ExpectSameTimeline(path);
}

// Five XM files and one MOD, so a second module format is compared as well.
INSTANTIATE_TEST_SUITE_P(Bomberclone, PlayModuleOnOthersModules,
                         testing::Values("cerror-bobmberclone.xm", "cerror-bomberclone_numero_2.xm",
                                         "mario_is_a_weenie.xm", "slice_me_nice.xm", "zb-tnt.xm",
                                         "cinderella_clown.mod"));

TEST(PlayModuleTool, RefusesAMissingFile) {
  std::string output;
  // Status 2 is for a file that cannot be opened; one that opens but is no module gives 1, as the
  // next test checks.
  EXPECT_EQ(RunCommand(ToolPath("vesper-play-module") + " no-such.xm --virtual 2>&1", &output), 2);
  EXPECT_NE(output.find("cannot open \"no-such.xm\""), std::string::npos) << output;
}

// The show's own failure would be a message box and status 0; the tool says what is wrong.
TEST(PlayModuleTool, RefusesAFileThatIsNoModule) {
  testsupport::WriteFileBytes("text.xm", {'n', 'o', ' ', 'm', 'u', 's', 'i', 'c', '\n'});
  // Run with and without virtual time, as both must refuse the file alike. The whole output is
  // compared, so no other message may appear beside the tool's line.
  for (const char* mode : {" --virtual", ""}) {
    std::string output;
    EXPECT_EQ(RunCommand(ToolPath("vesper-play-module") + " text.xm" + mode + " 2>&1", &output), 1) << mode;
    EXPECT_EQ(output, "vesper-play-module: \"text.xm\" is no module we can play\n") << mode;
  }
}

}  // namespace
