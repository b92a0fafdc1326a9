// vesper-capture's frame-by-frame record on the show's small test datafile, in
// virtual time without a video: the log's columns, two runs agreeing to the byte,
// raw frames that match the log, and a module that ends before the show does.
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

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun Capture(const std::string& arguments) {
  ToolRun run;
  run.status = RunCommand(ToolPath("vesper-capture") + " " + arguments + " 2>capture-err.txt", &run.out);
  const std::vector<uint8_t> err = ReadFileBytes("capture-err.txt");
  run.err.assign(err.begin(), err.end());
  return run;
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

TEST(CaptureLog, HelpPrintsTheManual) {
  std::string out;
  EXPECT_EQ(RunCommand(ToolPath("vesper-capture") + " --help", &out), 0);
  for (const char* part : {"usage: vesper-capture", "--log FILE.csv", "frame,time_ms,order,row,scene,crc32,random",
                           "--dump-frames A-B DIR", "--no-video", "--wav FILE.wav", "contact-sheet.png", "Exit status"}) {
    EXPECT_NE(out.find(part), std::string::npos) << part;
  }
}

}  // namespace
