#include "base/debug_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace {

std::string LogText() {
  const auto bytes = testsupport::ReadFileBytes("debug.txt");
  return std::string(bytes.begin(), bytes.end());
}

// Every case starts without "debug.txt", also where an earlier case of the process
// left a folder in its place.
class DebugLogTest : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove_all("debug.txt"); }
};
using DebugLogDeathTest = DebugLogTest;

TEST_F(DebugLogTest, AppendsCrLfLinesAndCreatesAMissingFile) {
  DebugLog("red mask 63488");
  DebugLog("green mask 2016");
  EXPECT_EQ(LogText(), "red mask 63488\r\ngreen mask 2016\r\n");
  DebugLog("blue mask 31");
  EXPECT_EQ(LogText(), "red mask 63488\r\ngreen mask 2016\r\nblue mask 31\r\n");
}

TEST_F(DebugLogTest, KeepsWhatWasThere) {
  testsupport::WriteFileBytes("debug.txt", {'o', 'l', 'd', '\r', '\n'});
  DebugLog("new");
  EXPECT_EQ(LogText(), "old\r\nnew\r\n");
}

TEST_F(DebugLogTest, TextIsCutAt255Characters) {
  DebugLog(std::string(300, 'x').c_str());
  EXPECT_EQ(LogText(), std::string(255, 'x') + "\r\n");
}

TEST_F(DebugLogDeathTest, UnwritableLogEndsTheProgram) {
  ASSERT_EQ(mkdir("debug.txt", 0700), 0);  // a folder in its place cannot be opened for appending
  EXPECT_EXIT(DebugLog("x"), testing::ExitedWithCode(2), "cannot open \"debug.txt\" for appending: Is a directory");
}

}  // namespace
