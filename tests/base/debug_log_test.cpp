#include "base/debug_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "support/scratch_dir.h"

namespace {

std::string LogText() {
  const auto bytes = testsupport::ReadFileBytes("debug.txt");
  return std::string(bytes.begin(), bytes.end());
}

TEST(DebugLogTest, AppendsCrLfLinesAndCreatesAMissingFile) {
  std::remove("debug.txt");
  DebugLog("red mask 63488");
  DebugLog("green mask 2016");
  EXPECT_EQ(LogText(), "red mask 63488\r\ngreen mask 2016\r\n");
  DebugLog("blue mask 31");
  EXPECT_EQ(LogText(), "red mask 63488\r\ngreen mask 2016\r\nblue mask 31\r\n");
}

TEST(DebugLogTest, KeepsWhatWasThere) {
  testsupport::WriteFileBytes("debug.txt", {'o', 'l', 'd', '\r', '\n'});
  DebugLog("new");
  EXPECT_EQ(LogText(), "old\r\nnew\r\n");
}

TEST(DebugLogTest, TextIsCutAt255Characters) {
  std::remove("debug.txt");
  DebugLog(std::string(300, 'x').c_str());
  EXPECT_EQ(LogText(), std::string(255, 'x') + "\r\n");
}

TEST(DebugLogDeathTest, UnwritableLogEndsTheProgram) {
  std::remove("debug.txt");
  ASSERT_EQ(mkdir("debug.txt", 0700), 0);  // a folder in its place cannot be opened for appending
  EXPECT_EXIT(DebugLog("x"), testing::ExitedWithCode(2), "cannot open \"debug.txt\" for appending: Is a directory");
}

}  // namespace
