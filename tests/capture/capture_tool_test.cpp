// vesper-capture end to end: a small datafile is captured, and ffprobe and ffmpeg
// read back what was written: the streams, their size and length, the picture at
// the end of the show and the sound of the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/show_fixture.h"
#include "music/tiny_xm.h"
#include "support/scratch_dir.h"

namespace {
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ScratchDir;
using testsupport::ToolPath;
using testsupport::WriteFileBytes;

constexpr int OutputWidth = 1280, OutputHeight = 960;

// One pattern of 16 rows, a note on every second row: 16 x 5292 frames, 1.92 s of music.
tinyxm::Song ShortSong() {
  tinyxm::Song song;
  song.orders = {0};
  tinyxm::Pattern pattern{16, {}};
  for (uint16_t row = 0; row < 16; row += 2) pattern.cells.push_back({row, 0, static_cast<uint8_t>(49 + row), 1, 0, 0, 0});
  song.patterns = {pattern};
  return song;
}

// A datafile of the given module in the scratch folder, made with our packer.
void MakeDatafile(const tinyxm::Song& song) {
  std::filesystem::create_directories("content/music");
  WriteFileBytes("content/music/Vesper.xm", tinyxm::Build(song));
  ASSERT_EQ(RunCommand(ToolPath("vesper-pack") + " content Vesper.dat"), 0);
}

// The show's own datafile when the build makes one, else one of a module of ours.
void UseShowDatafile() {
#ifdef VESPER_DEFAULT_DATAFILE
  std::filesystem::copy_file(VESPER_DEFAULT_DATAFILE, "Vesper.dat", std::filesystem::copy_options::overwrite_existing);
#else
  showtest::WriteShowDatafile();
#endif
}

using CaptureRun = testsupport::CommandRun;

CaptureRun Capture(const std::string& arguments, const std::string& environment = "") {
  return testsupport::RunCommandWithErrors(environment + " " + ToolPath("vesper-capture") + " " + arguments);
}

// key=value lines of ffprobe for one selection ("v:0", "a:0") or the container.
std::map<std::string, std::string> Probe(const std::string& file, const std::string& streams, const std::string& entries) {
  std::string output;
  const std::string select = streams.empty() ? "" : " -select_streams " + streams;
  EXPECT_EQ(RunCommand("ffprobe -v error" + select + " -show_entries " + entries +
                           " -of default=noprint_wrappers=1 '" + file + "'",
                       &output),
            0);
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

double Seconds(const std::map<std::string, std::string>& values, const char* key) {
  const auto found = values.find(key);
  return found == values.end() ? -1.0 : std::stod(found->second);
}

// One decoded picture as RGB bytes; -sseof counts back from the end.
std::vector<uint8_t> DecodePicture(const std::string& file, const std::string& seek) {
  const std::string raw = "picture.rgb";
  EXPECT_EQ(RunCommand("ffmpeg -v error -y " + seek + " -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 " + raw), 0);
  return ReadFileBytes(raw);
}

// Stereo 16-bit samples of the whole sound track at 44100 Hz.
std::vector<int16_t> DecodeSound(const std::string& file) {
  EXPECT_EQ(RunCommand("ffmpeg -v error -y -i '" + file + "' -vn -f s16le -ac 2 -ar 44100 sound.raw"), 0);
  const std::vector<uint8_t> bytes = ReadFileBytes("sound.raw");
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return samples;
}

int Peak(const std::vector<int16_t>& samples, double fromSecond, double toSecond) {
  int peak = 0;
  const size_t from = static_cast<size_t>(fromSecond * 44100) * 2;
  const size_t to = std::min(samples.size(), static_cast<size_t>(toSecond * 44100) * 2);
  for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

bool WorkFolderLeft() {
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir())) {
    if (entry.path().filename().string().rfind(".vesper-capture-", 0) == 0) return true;
  }
  return false;
}

TEST(CaptureTool, TimeLimitGivesExactFramesAndSound) {
  UseShowDatafile();
  const CaptureRun run = Capture("--max-seconds 2 -o clip.mp4");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Captured the show to " + ScratchDir() + "/clip.mp4 (120 frames, 2.0 s)\nContact sheet: " +
                         ScratchDir() + "/clip-contact-sheet.png\n");
  EXPECT_NE(run.err.find("capturing the show at 60 frames a second"), std::string::npos) << run.err;
  EXPECT_FALSE(WorkFolderLeft());

  const auto video = Probe("clip.mp4", "v:0", "stream=codec_name,width,height,pix_fmt,nb_frames,r_frame_rate");
  EXPECT_EQ(video.at("codec_name"), "h264");
  EXPECT_EQ(video.at("width"), std::to_string(OutputWidth));
  EXPECT_EQ(video.at("height"), std::to_string(OutputHeight));
  EXPECT_EQ(video.at("pix_fmt"), "yuv420p");
  EXPECT_EQ(video.at("r_frame_rate"), "60/1");
  EXPECT_EQ(video.at("nb_frames"), "120");
  const auto sound = Probe("clip.mp4", "a:0", "stream=codec_name,sample_rate,channels");
  EXPECT_EQ(sound.at("codec_name"), "aac");
  EXPECT_EQ(sound.at("sample_rate"), "44100");
  EXPECT_EQ(sound.at("channels"), "2");
  EXPECT_NEAR(Seconds(Probe("clip.mp4", "", "format=duration"), "duration"), 2.0, 0.05);
}

// The time_ms column of the log's lines of one scene: the first and the last.
std::pair<double, double> SceneSeconds(const std::string& log, int scene) {
  std::istringstream lines(log);
  std::string line;
  std::getline(lines, line);  // header
  double first = -1, last = -1;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == ',') {
        fields.emplace_back();
      } else {
        fields.back().push_back(c);
      }
    }
    if (fields.size() < 5 || std::stoi(fields[4]) != scene) continue;
    last = std::stod(fields[1]) / 1000.0;
    if (first < 0) first = last;
  }
  return {first, last};
}

// Without a limit the capture runs to the show's own end: the scenes, then a black
// frame held for a second; beside the video, its contact sheet.
TEST(CaptureTool, WholeShowEndsOnBlackWithItsContactSheet) {
  showtest::WriteShowDatafile();
  const CaptureRun run = Capture("--fps 10 -o show.mkv --log show.csv");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Captured the show to " + ScratchDir() + "/show.mkv (", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nContact sheet: " + ScratchDir() + "/show-contact-sheet.png\n"), std::string::npos)
      << run.out;
  EXPECT_FALSE(WorkFolderLeft());

  const std::vector<uint8_t> logBytes = ReadFileBytes("show.csv");
  const std::string log(logBytes.begin(), logBytes.end());
  const double musicFrom = SceneSeconds(log, 1).first;
  const double closing = SceneSeconds(log, 20).first;
  ASSERT_GT(musicFrom, 0);
  ASSERT_GT(closing, musicFrom);
  // The closing black frame is held for a second.
  const double duration = Seconds(Probe("show.mkv", "", "format=duration"), "duration");
  EXPECT_NEAR(duration, closing + 1.0, 0.25);
  const auto video = Probe("show.mkv", "v:0", "stream=width,height");
  EXPECT_EQ(video.at("width"), std::to_string(OutputWidth));
  EXPECT_EQ(video.at("height"), std::to_string(OutputHeight));

  const std::vector<uint8_t> middle = DecodePicture("show.mkv", "-ss " + std::to_string((musicFrom + closing) / 2));
  ASSERT_EQ(middle.size(), size_t{OutputWidth} * OutputHeight * 3);
  size_t lit = 0;
  for (uint8_t value : middle) lit += value > 32;
  EXPECT_GT(lit, middle.size() / 100) << "the show's picture is missing in the middle";
  const std::vector<uint8_t> last = DecodePicture("show.mkv", "-sseof -0.3");
  ASSERT_EQ(last.size(), middle.size());
  EXPECT_LE(*std::max_element(last.begin(), last.end()), 8) << "the show ends on black";

  const std::vector<int16_t> samples = DecodeSound("show.mkv");
  EXPECT_GT(Peak(samples, musicFrom, closing), 3000) << "the music is missing";
  EXPECT_LT(Peak(samples, closing + 0.3, duration), 100) << "silence after the music";

  // Twenty tiles of 320 x 240 with their labels, five to a row.
  const std::vector<uint8_t> sheet = ReadFileBytes("show-contact-sheet.png");
  ASSERT_GT(sheet.size(), 24u);
  EXPECT_EQ(std::string(sheet.begin() + 12, sheet.begin() + 16), "IHDR");
  const auto Big32 = [&](size_t at) { return (sheet[at] << 24) | (sheet[at + 1] << 16) | (sheet[at + 2] << 8) | sheet[at + 3]; };
  EXPECT_EQ(Big32(16), 5 * 320 + 6 * 8);
  EXPECT_EQ(Big32(20), 4 * (240 + 22) + 5 * 8);
}

struct FailureCase {
  const char* name;
  const char* setup;        // shell commands run in the scratch folder first
  const char* environment;  // put before the tool's command
  const char* arguments;
  int status;
  const char* message;      // expected in standard error
  // The show's own datafile rather than one of music alone, for a failure that shows only
  // once a few frames have been presented (the first present returns before its frame shows).
  bool wholeShow = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class CaptureFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CaptureFailure, OneClearLineAndNoFile) {
  const FailureCase& c = GetParam();
  if (c.wholeShow) {
    UseShowDatafile();
  } else {
    MakeDatafile(ShortSong());
  }
  ASSERT_EQ(RunCommand(c.setup), 0);
  const CaptureRun run = Capture("-o out.mp4 " + std::string(c.arguments), c.environment);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(testsupport::FileExists("out.mp4"));
  EXPECT_FALSE(WorkFolderLeft());
}

const FailureCase FailureCases[] = {
    {"NoDatafile", "rm Vesper.dat", "", "", 1, "no \"Vesper.dat\" in "},
    // The video cannot be written: a failing file step.
    {"NoFfmpeg", "true", "PATH=/nonexistent", "", 2, "cannot run ffmpeg: No such file or directory"},
    {"FfmpegFails", "mkdir -p fake && printf '#!/bin/sh\\nexit 3\\n' >fake/ffmpeg && chmod +x fake/ffmpeg",
     "PATH=\"$PWD/fake:$PATH\"", "", 2, "ffmpeg failed while encoding the video (exit status 3)", true},
    // The show's own file error (exit status 2) is passed on.
    {"DatafileTooLarge", "truncate -s 10000001 Vesper.dat", "", "", 2, "nothing captured"},
    // The show cannot start its music and ends before showing anything.
    {"InvalidDatafile", "head -c 100 /dev/zero >Vesper.dat", "", "", 1, "before its first frame; nothing captured"},
    {"BadFrameRate", "true", "", "--fps 0", 1, "--fps takes a whole number"},
    {"BadLimit", "true", "", "--max-seconds -1", 1, "--max-seconds takes"},
    {"UnknownOutputKind", "true", "", "-o clip.avi", 1, "must end in .mp4, .mkv or .mov"},
    {"BackwardsFrameRange", "true", "", "--dump-frames 9-3 raw", 1, "--dump-frames takes a range"},
    {"NoVideoAndNothingElse", "true", "", "--no-video", 1, "--no-video goes with --log, --dump-frames or --wav"},
    {"LogInMissingFolder", "true", "", "--log missing/show.csv", 2, "cannot create \"missing/show.csv\""},
    {"StartAtTheEndOrder", "true", "", "--from 44", 1, "--from takes a pattern order from 0 to 43, not \"44\""},
    {"StartAtNoNumber", "true", "", "--from seven", 1, "--from takes a pattern order from 0 to 43"},
    {"EndBeyondTheShow", "true", "", "--to 45", 1, "--to takes a pattern order from 1 to 44"},
    {"EndBeforeTheStart", "true", "", "--from 9 --to 9", 1, "--to must name an order after --from's"},
    {"MissingNamedDatafile", "true", "", "--datafile gone.dat", 1, "no datafile \"gone.dat\": No such file"},
    {"NamedDatafileIsAFolder", "mkdir shows.dat", "", "--datafile shows.dat", 1, "\"shows.dat\": not a plain file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CaptureFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
