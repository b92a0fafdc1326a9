// make-content: the same bytes on every run, the build's content made by the
// current tool, and clear failures for bad arguments and unwritable folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "content_support.h"

namespace {
using contenttest::BuildPath;
using contenttest::MakeContent;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;

TEST(MakeContent, WritesTheSameModuleOnEveryRunAndTheBuildHoldsIt) {
  const std::vector<uint8_t> first = MakeContent("first");
  const std::vector<uint8_t> second = MakeContent("second/nested");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == second);
  EXPECT_TRUE(first == ReadFileBytes(BuildPath("content/music/Vesper.xm")))
      << "the build's content folder was not made by the current make-content";
  EXPECT_LT(first.size(), 1000000u);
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
