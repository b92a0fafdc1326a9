// Every tool the build makes answers --help with its manual on standard output:
// how to call it, what it does, and what its exit statuses mean (0 done, 1 bad
// input or usage, 2 a file step failed). The list comes from the build, so a new
// tool is checked as soon as it exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

std::vector<std::string> BuiltTools() {
  std::vector<std::string> tools;
  std::stringstream list(VESPER_TEST_TOOLS);
  for (std::string name; std::getline(list, name, ',');) {
    if (!name.empty()) tools.push_back(name);
  }
  return tools;
}

class ToolManual : public testing::TestWithParam<std::string> {};

TEST_P(ToolManual, HelpPrintsTheManualAndExitsZero) {
  const std::string& tool = GetParam();
  std::string manual;
  const int status = testsupport::RunCommand(testsupport::ToolPath(tool) + " --help 2>errors.txt", &manual);
  const std::vector<uint8_t> errors = testsupport::ReadFileBytes("errors.txt");
  EXPECT_EQ(status, 0) << manual << std::string(errors.begin(), errors.end());
  EXPECT_TRUE(errors.empty()) << std::string(errors.begin(), errors.end());
  EXPECT_EQ(manual.rfind("usage:", 0), 0u) << manual;
  EXPECT_NE(manual.find(tool + " "), std::string::npos) << manual;
  // More than the usage line: the manual says what the tool does and how it ends.
  EXPECT_GE(std::count(manual.begin(), manual.end(), '\n'), 6) << manual;
  const size_t statuses = manual.find("Exit status: 0");
  ASSERT_NE(statuses, std::string::npos) << manual;
  EXPECT_NE(manual.find(" 1 ", statuses), std::string::npos) << manual;
  EXPECT_NE(manual.find(" 2 ", statuses), std::string::npos) << manual;
}

// "NAME MAJOR.MINOR.PATCH" and a newline, nothing else.
bool IsVersionLine(const std::string& output, const std::string& name) {
  if (output.rfind(name + " ", 0) != 0 || output.empty() || output.back() != '\n') return false;
  const std::string version = output.substr(name.size() + 1, output.size() - name.size() - 2);
  int numbers = 0;
  bool inNumber = false;
  for (const char c : version) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      numbers += inNumber ? 0 : 1;
      inNumber = true;
    } else if (c == '.' && inNumber) {
      inNumber = false;
    } else {
      return false;
    }
  }
  return inNumber && numbers == 3;
}

// --version prints the program's name and its version, and nothing else.
TEST_P(ToolManual, VersionPrintsTheNameAndVersionAndExitsZero) {
  const std::string& tool = GetParam();
  std::string output;
  const int status = testsupport::RunCommand(testsupport::ToolPath(tool) + " --version 2>errors.txt", &output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_TRUE(testsupport::ReadFileBytes("errors.txt").empty());
  EXPECT_TRUE(IsVersionLine(output, tool)) << output;
}

TEST(ToolManual, TheShowPrintsItsVersionToo) {
  std::string output;
  EXPECT_EQ(testsupport::RunCommand(testsupport::ToolPath("vesper") + " --version", &output), 0);
  EXPECT_TRUE(IsVersionLine(output, "vesper")) << output;
}

INSTANTIATE_TEST_SUITE_P(EveryTool, ToolManual, testing::ValuesIn(BuiltTools()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(ToolManual, TheBuildNamesEveryTool) {
  const std::vector<std::string> tools = BuiltTools();
  for (const char* expected : {"vesper-pack", "vesper-3ds", "vesper-fx", "vesper-scene", "vesper-play-module",
                               "vesper-capture", "make-content", "make-hidden-rar"}) {
    EXPECT_NE(std::find(tools.begin(), tools.end(), expected), tools.end()) << expected;
  }
}

}  // namespace
