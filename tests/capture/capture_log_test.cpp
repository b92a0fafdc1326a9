// vesper-capture's frame-by-frame record on the show's small test datafile, in
// virtual time without a video: the log's columns, two runs agreeing to the byte,
// raw frames that match the log, a module that ends before the show does, and
// captures started at an order (--from, --to) that give the whole run's frames.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/show_fixture.h"
#include "music/tiny_xm.h"
#include "support/scratch_dir.h"

namespace {
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ToolPath;

struct LogLine {
  std::vector<std::string> fields;  // frame,time_ms,order,row,scene,crc32,random
  uint64_t frame() const { return std::stoull(fields[0]); }
  int scene() const { return std::stoi(fields[4]); }
};

using ToolRun = testsupport::CommandRun;

ToolRun Capture(const std::string& arguments) {
  return testsupport::RunCommandWithErrors(ToolPath("vesper-capture") + " " + arguments);
}

std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The header line, then one LogLine per frame.
std::vector<LogLine> ReadLog(const std::string& path, std::string* header) {
  std::ifstream file(path);
  std::getline(file, *header);
  std::vector<LogLine> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(LogLine{SplitCsv(line)});
  return lines;
}

std::vector<uint32_t> Numbers(const std::string& spaced) {
  std::vector<uint32_t> values;
  std::istringstream in(spaced);
  for (uint32_t value; in >> value;) values.push_back(value);
  return values;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

TEST(CaptureLog, OneLinePerPresentedFrameWithItsColumns) {
  showtest::WriteShowDatafile("show-content");
  const ToolRun run = Capture("--no-video --log show.csv");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Log: show.csv"), std::string::npos) << run.out;

  std::string header;
  const std::vector<LogLine> log = ReadLog("show.csv", &header);
  EXPECT_EQ(header, "frame,time_ms,order,row,scene,crc32,random");
  ASSERT_GT(log.size(), 1000u);
  const std::vector<uint8_t> black(256000, 0);
  const std::string blackCrc = Hex(static_cast<uint32_t>(crc32(0, black.data(), static_cast<uInt>(black.size()))));
  int lastScene = 0;
  uint64_t lastTime = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    const LogLine& line = log[i];
    SCOPED_TRACE("frame " + std::to_string(i));
    ASSERT_EQ(line.fields.size(), 7u);
    EXPECT_EQ(line.frame(), i);
    const uint64_t time = std::stoull(line.fields[1]);
    EXPECT_GE(time, lastTime);
    lastTime = time;
    // Scenes follow one another without a gap: 0, 1, ... 19, then the closing frame.
    const int scene = line.scene();
    EXPECT_TRUE(scene == lastScene || scene == lastScene + 1) << scene << " after " << lastScene;
    lastScene = scene;
    const bool inScene = scene >= 1 && scene <= 19;
    EXPECT_EQ(!line.fields[2].empty(), inScene);
    EXPECT_EQ(!line.fields[3].empty(), inScene);
    EXPECT_EQ(line.fields[5].size(), 8u);
    EXPECT_EQ(line.fields[5].find_first_not_of("0123456789abcdef"), std::string::npos) << line.fields[5];
    // Scene 1 shakes each picture by two draws below 4 (and draws nothing at order 4),
    // scene 6 by two or four below 5.
    const std::vector<uint32_t> randoms = Numbers(line.fields[6]);
    if (scene == 1) {
      EXPECT_EQ(randoms.size(), line.fields[2] == "4" ? 0u : 2u);
      for (uint32_t value : randoms) EXPECT_LT(value, 4u);
    } else if (scene == 6) {
      EXPECT_TRUE(randoms.size() == 2 || randoms.size() == 4) << line.fields[6];
      for (uint32_t value : randoms) EXPECT_LT(value, 5u);
    } else if (scene != 2 && scene != 14) {
      EXPECT_TRUE(randoms.empty()) << line.fields[6];
    }
  }
  EXPECT_EQ(lastScene, 20);
  // The frame that reached order 44 is still scene 19's; then the closing black frame.
  const LogLine& reachedEnd = log[log.size() - 2];
  EXPECT_EQ(reachedEnd.scene(), 19);
  EXPECT_EQ(reachedEnd.fields[2], "44");
  EXPECT_EQ(log.back().fields[5], blackCrc);
  EXPECT_EQ(log.front().fields[1], "0");
}

TEST(CaptureLog, TwoRunsAgreeToTheByteAndRawFramesMatchTheLog) {
  showtest::WriteShowDatafile("show-content");
  const ToolRun first = Capture("--no-video --log first.csv --wav first.wav");
  ASSERT_EQ(first.status, 0) << first.err;
  std::string header;
  const std::vector<LogLine> log = ReadLog("first.csv", &header);
  // Dump the last intro frame and the first frames of the shaking opening.
  uint64_t firstScene = 0;
  while (firstScene < log.size() && log[firstScene].scene() == 0) ++firstScene;
  ASSERT_LT(firstScene + 4, log.size());
  const uint64_t from = firstScene - 1, to = firstScene + 3;

  const ToolRun second = Capture("--no-video --log second.csv --wav second.wav --dump-frames " + std::to_string(from) + "-" +
                             std::to_string(to) + " raw");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(ReadFileBytes("first.csv"), ReadFileBytes("second.csv"));
  const std::vector<uint8_t> sound = ReadFileBytes("first.wav");
  EXPECT_GT(sound.size(), 44u + 44100u * 4 * 20) << "at least 20 s of sound";
  EXPECT_TRUE(sound == ReadFileBytes("second.wav")) << "the sound differs between two runs";

  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("raw")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, to - from + 1);
  for (uint64_t frame = from; frame <= to; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "raw/frame_%06llu.raw", static_cast<unsigned long long>(frame));
    const std::vector<uint8_t> bytes = ReadFileBytes(name);
    ASSERT_EQ(bytes.size(), 256000u) << name;
    EXPECT_EQ(Hex(static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())))), log[frame].fields[5])
        << name;
  }
}

// 21 orders of the quick pattern: the music ends in order 20, within scene 10
// (orders 18 to 21), long before the show's end at order 44.
std::vector<uint8_t> ModuleEndingAtOrder20() {
  tinyxm::Song song;
  song.speed = 1;
  song.bpm = 255;
  song.patterns = {tinyxm::Pattern{64, {{0, 0, 49, 1, 0, 0x0F, 1}}}};
  song.orders.assign(21, 0);
  return tinyxm::Build(song);
}

TEST(CaptureLog, MusicEndingBeforeTheShowStopsWithWhereItEnded) {
  showtest::WriteShowDatafile("short-content");
  testsupport::WriteFileBytes("short-content/music/Vesper.xm", ModuleEndingAtOrder20());
  ASSERT_EQ(RunCommand(ToolPath("vesper-pack") + " short-content Vesper.dat >/dev/null"), 0);

  const ToolRun run = Capture("--no-video --log short.csv --wav short.wav");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("the music ended at order 20, row 63, before the show reached order 44"), std::string::npos)
      << run.err;
  // What was captured is kept: the log runs into scene 10 and stops there.
  std::string header;
  const std::vector<LogLine> log = ReadLog("short.csv", &header);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().scene(), 10);
  EXPECT_EQ(log.back().fields[2], "20");
  EXPECT_GT(ReadFileBytes("short.wav").size(), 44u);
}

// The whole run's lines from the first frame read at order on, up to (not with) the
// first frame read at order to (-1: to the end).
std::vector<LogLine> LinesFromOrder(const std::vector<LogLine>& log, int order, int to) {
  std::vector<LogLine> lines;
  bool started = false;
  for (const LogLine& line : log) {
    const bool hasOrder = !line.fields[2].empty();
    if (hasOrder && std::stoi(line.fields[2]) >= order) started = true;
    if (hasOrder && to >= 0 && std::stoi(line.fields[2]) >= to) break;
    if (started) lines.push_back(line);
  }
  return lines;
}

// Order, row, scene, CRC and random values equal line for line; frame numbers from 0
// and times that keep the whole run's steps.
void ExpectSameFrames(const std::vector<LogLine>& whole, const std::vector<LogLine>& started) {
  ASSERT_FALSE(whole.empty());
  ASSERT_EQ(started.size(), whole.size());
  const long wholeStart = std::stol(whole[0].fields[1]), ownStart = std::stol(started[0].fields[1]);
  EXPECT_LE(ownStart, 40) << "the first frame comes at the start, after at most its pacing wait";
  for (size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i) + " from the start");
    ASSERT_EQ(started[i].fields.size(), 7u);
    EXPECT_EQ(started[i].frame(), i);
    EXPECT_EQ(std::stol(started[i].fields[1]) - ownStart, std::stol(whole[i].fields[1]) - wholeStart);
    EXPECT_EQ(std::vector<std::string>(started[i].fields.begin() + 2, started[i].fields.end()),
              std::vector<std::string>(whole[i].fields.begin() + 2, whole[i].fields.end()));
  }
}

struct StartCase {
  int from, to;  // to: -1 for the end of the show
};

TEST(CaptureLog, StartedAtAnOrderGivesTheWholeRunsFramesFromItsFirstFrameOn) {
  showtest::WriteShowDatafile("show-content");
  const ToolRun whole = Capture("--no-video --log whole.csv");
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::string header;
  const std::vector<LogLine> wholeLog = ReadLog("whole.csv", &header);
  // The opening, the titles, the tunnel's last frame, the warped grid on the shade
  // bytes that frame left (skipped at 15), the plane's eye, the credits' shaking, the
  // cemetery, the fly-through's quarter rows and the switch-off; some end early (--to).
  const StartCase cases[] = {{0, -1},  {7, 9},  {14, -1}, {15, 16}, {24, 26},
                             {29, -1}, {37, 39}, {39, 41}, {43, -1}};
  for (const StartCase& c : cases) {
    SCOPED_TRACE("--from " + std::to_string(c.from) + (c.to >= 0 ? " --to " + std::to_string(c.to) : ""));
    const std::string log = "from" + std::to_string(c.from) + ".csv";
    const ToolRun run = Capture("--no-video --log " + log + " --from " + std::to_string(c.from) +
                                (c.to >= 0 ? " --to " + std::to_string(c.to) : ""));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<LogLine> started = ReadLog(log, &header);
    EXPECT_EQ(header, "frame,time_ms,order,row,scene,crc32,random");
    ASSERT_FALSE(started.empty());
    // The test module's rows pass quicker than frames: the order's first frame may read row 2.
    EXPECT_EQ(started.front().fields[2], std::to_string(c.from));
    ExpectSameFrames(LinesFromOrder(wholeLog, c.from, c.to), started);
    if (c.to < 0) {
      EXPECT_EQ(started.back().scene(), 20);
    }
  }
}

#ifdef VESPER_DEFAULT_DATAFILE
// The show's own module, whose orders last seconds and whose rows each show in
// several frames: the warped grid's blurred half, on the shade bytes of the tunnel's
// last frame, which the skip ahead did not draw.
TEST(CaptureLog, StartedAtTheWarpedGridOfTheShowsOwnDatafile) {
  testsupport::WriteFileBytes("Vesper.dat", ReadFileBytes(VESPER_DEFAULT_DATAFILE));
  const ToolRun whole = Capture("--no-video --log whole.csv --to 16");
  ASSERT_EQ(whole.status, 0) << whole.err;
  const ToolRun run = Capture("--no-video --log from15.csv --from 15 --to 16");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string header;
  const std::vector<LogLine> started = ReadLog("from15.csv", &header);
  ASSERT_GT(started.size(), 100u);
  EXPECT_EQ(started.front().fields[3], "0");
  ExpectSameFrames(LinesFromOrder(ReadLog("whole.csv", &header), 15, 16), started);
}
#endif

TEST(CaptureLog, StartingAtAnOrderTheMusicNeverReachesStopsWithStatus1) {
  showtest::WriteShowDatafile("short-content");
  testsupport::WriteFileBytes("short-content/music/Vesper.xm", ModuleEndingAtOrder20());
  ASSERT_EQ(RunCommand(ToolPath("vesper-pack") + " short-content Vesper.dat >/dev/null"), 0);
  const ToolRun run = Capture("--no-video --log short.csv --from 30");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("the music ended at order 20 before it reached order 30"), std::string::npos) << run.err;
  std::string header;
  EXPECT_TRUE(ReadLog("short.csv", &header).empty());
}

TEST(CaptureLog, ANamedDatafileIsPlayedWhereItLies) {
  showtest::WriteShowDatafile("show-content");
  const ToolRun here = Capture("--no-video --log here.csv --to 8");
  ASSERT_EQ(here.status, 0) << here.err;
  std::filesystem::create_directory("shows");
  std::filesystem::rename("Vesper.dat", "shows/Mine.dat");
  const ToolRun named = Capture("--no-video --log named.csv --to 8 --datafile shows/Mine.dat");
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadFileBytes("named.csv"), ReadFileBytes("here.csv"));
  // Nothing was copied or left beside it or in the working folder.
  for (const char* left : {"Vesper.dat", "temp.dat", "temp.tga", "temp.xm", "temp.3ds", "shows/temp.dat"}) {
    EXPECT_FALSE(std::filesystem::exists(left)) << left;
  }
}

TEST(CaptureLog, HelpPrintsTheManual) {
  std::string out;
  EXPECT_EQ(RunCommand(ToolPath("vesper-capture") + " --help", &out), 0);
  for (const char* part : {"usage: vesper-capture", "--log FILE.csv", "--from ORDER", "--to ORDER", "--datafile FILE", "frame,time_ms,order,row,scene,crc32,random",
                           "--dump-frames A-B DIR", "--no-video", "--wav FILE.wav", "contact-sheet.png", "Exit status"}) {
    EXPECT_NE(out.find(part), std::string::npos) << part;
  }
}

}  // namespace
