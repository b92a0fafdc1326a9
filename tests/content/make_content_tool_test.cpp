// make-content: the same bytes on every run, the build's content made by the
// current tool, the contact sheet, and clear failures for bad arguments and
// unwritable folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "content_entries.h"
#include "content_support.h"

namespace {
using contenttest::BuildPath;
using contenttest::MakeContent;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;

// Every file below folder by its path relative to folder.
std::map<std::string, std::vector<uint8_t>> ReadTree(const std::string& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) files[std::filesystem::relative(item.path(), folder).string()] = ReadFileBytes(item.path());
  }
  return files;
}

// Two runs, a second apart, give the same bytes in every file, and so do the
// datafiles packed from them: the same as the build's own.
TEST(MakeContent, WritesTheSameBytesOnEveryRunAndTheBuildHoldsThem) {
  ASSERT_FALSE(MakeContent("first").empty());
  ASSERT_EQ(RunCommand("sleep 1"), 0);
  ASSERT_FALSE(MakeContent("second/nested").empty());
  const auto first = ReadTree("first");
  EXPECT_GT(first.size(), 60u);
  EXPECT_TRUE(first == ReadTree("second/nested"));
  EXPECT_TRUE(first == ReadTree(BuildPath("content")))
      << "the build's content folder was not made by the current make-content";
  EXPECT_LT(first.at("music/Vesper.xm").size(), 1000000u);

  // The build packs in UTC (ZIP times are local times), and so do these, in a far time zone.
  ASSERT_EQ(RunCommand("TZ=UTC " + contenttest::ToolCommand("vesper-pack", "first first.dat")), 0);
  ASSERT_EQ(RunCommand("TZ=UTC " + contenttest::ToolCommand("vesper-pack", "second/nested second.dat")), 0);
  ASSERT_EQ(RunCommand("TZ=Pacific/Kiritimati " + contenttest::ToolCommand("vesper-pack", "first far.dat")), 0);
  const std::vector<uint8_t> datafile = ReadFileBytes("first.dat");
  EXPECT_TRUE(datafile == ReadFileBytes("second.dat"));
  EXPECT_TRUE(datafile == ReadFileBytes(BuildPath("Vesper.dat")));
  EXPECT_EQ(ReadFileBytes("far.dat").size(), datafile.size());
}

// --list names every entry it writes, each once: those the show loads, and the
// build's content folder holds exactly these.
TEST(MakeContent, ListsEveryEntryItWritesOnce) {
  std::string output;
  ASSERT_EQ(RunCommand(contenttest::ToolCommand("make-content", "--list"), &output), 0);
  std::vector<std::string> listed;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) listed.push_back(line);
  std::vector<std::string> expected = {"music/Vesper.xm"};
  for (const contenttest::PictureRule& picture : contenttest::PictureRules()) expected.push_back(picture.entry);
  for (const contenttest::SceneRule& scene : contenttest::SceneRules()) expected.push_back(scene.entry);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed.front(), "music/Vesper.xm");
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
  std::vector<std::string> built;
  for (const auto& [name, bytes] : ReadTree(BuildPath("content"))) built.push_back(name);
  EXPECT_EQ(built, expected);
}

// The contact sheet: a PNG that other programs open, tall enough to hold every
// picture and every scene's strips.
TEST(MakeContent, DrawsTheContactSheet) {
  std::string output;
  ASSERT_EQ(RunCommand(contenttest::ToolCommand("make-content", "--sheet sheet.png")), 0);
  ASSERT_EQ(RunCommand("identify -format '%m %w %h' sheet.png", &output), 0) << output;
  std::istringstream words(output);
  std::string format;
  int width = 0, height = 0;
  words >> format >> width >> height;
  EXPECT_EQ(format, "PNG");
  EXPECT_GE(width, 1000);
  EXPECT_GE(height, 3000);
}

TEST(MakeContent, OverwritesAnOlderModule) {
  std::filesystem::create_directories("out/music");
  testsupport::WriteFileBytes("out/music/Vesper.xm", std::vector<uint8_t>(3000000, 0xAA));
  const std::vector<uint8_t> made = MakeContent("out");
  ASSERT_FALSE(made.empty());
  EXPECT_TRUE(made == MakeContent("again"));
}

struct BadRun {
  const char* name;
  const char* setup;      // shell commands run first
  const char* arguments;
  int status;
  const char* message;    // expected in standard error
};

const BadRun BadRuns[] = {
    {"NoFolder", "true", "", 1, "usage: make-content OUTDIR"},
    {"TwoFolders", "true", "a b", 1, "usage: make-content OUTDIR"},
    {"UnknownOption", "true", "--loud", 1, "usage: make-content OUTDIR"},
    {"FolderBelowAFile", "echo x > plain", "plain/out", 2, "make-content: cannot create \"plain/out/music\": Not a directory"},
    {"ModuleNameIsAFolder", "mkdir -p taken/music/Vesper.xm", "taken", 2, "\"taken/music/Vesper.xm\""},
};

void PrintTo(const BadRun& run, std::ostream* out) { *out << run.name; }

class MakeContentFails : public testing::TestWithParam<BadRun> {};

TEST_P(MakeContentFails, WithItsStatusAndAMessageNamingTheProblem) {
  const BadRun& run = GetParam();
  ASSERT_EQ(RunCommand(run.setup), 0);
  const int status = RunCommand(contenttest::ToolCommand("make-content", run.arguments).append(" 2>errors.txt"));
  EXPECT_EQ(status, run.status);
  const std::vector<uint8_t> bytes = ReadFileBytes("errors.txt");
  const std::string errors(bytes.begin(), bytes.end());
  EXPECT_NE(errors.find(run.message), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeContentFails, testing::ValuesIn(BadRuns),
                         [](const testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

TEST(MakeContent, HelpGoesToStandardOutput) {
  std::string output;
  EXPECT_EQ(RunCommand(contenttest::ToolCommand("make-content", "--help"), &output), 0);
  EXPECT_NE(output.find("usage: make-content OUTDIR"), std::string::npos);
}

}  // namespace
