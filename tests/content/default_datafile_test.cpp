// The datafile the build makes: it lists the music, and both vesper-pack and the
// show's own start-up steps get back the very bytes that make-content composes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "content_support.h"

namespace {
using namespace contenttest;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;

std::string Pack(const std::string& arguments, int* status) {
  std::string output;
  *status = RunCommand(ToolCommand("vesper-pack", arguments), &output);
  return output;
}

TEST(DefaultDatafile, ListsTheMusicAtItsSize) {
  const std::vector<uint8_t> music = BuiltModule();
  ASSERT_FALSE(music.empty());
  int status = -1;
  const std::string listing = Pack("--list " + Quoted(BuildPath("Vesper.dat")), &status);
  ASSERT_EQ(status, 0) << listing;
  // "method compressed size  name", one line an entry.
  const size_t at = listing.find("  music/Vesper.xm\n");
  ASSERT_NE(at, std::string::npos) << listing;
  const size_t lineStart = listing.rfind('\n', at) + 1;
  std::istringstream line(listing.substr(lineStart, at - lineStart));
  std::string method;
  uint64_t compressed = 0, size = 0;
  line >> method >> compressed >> size;
  EXPECT_EQ(size, music.size()) << line.str();
  EXPECT_GT(compressed, 0u);
}

TEST(DefaultDatafile, ExtractsToTheComposedBytes) {
  const std::vector<uint8_t> music = BuiltModule();
  int status = -1;
  const std::string output = Pack("--extract " + Quoted(BuildPath("Vesper.dat")) + " unpacked", &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_TRUE(ReadFileBytes("unpacked/music/Vesper.xm") == music);
}

// The same steps as the show's start-up: unpack to "temp.dat", open it as an
// archive, extract the module to "temp.xm".
TEST(DefaultDatafile, GivesTheShowItsModule) {
  const std::vector<uint8_t> music = BuiltModule();
  std::filesystem::copy_file(BuildPath("Vesper.dat"), "Vesper.dat");
  UnpackDatafile("Vesper.dat", "temp.dat", nullptr);
  Archive* archive = ArchiveOpen("temp.dat");
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(ArchiveError, 0);
  ArchiveExtract("music/Vesper.xm", "temp.xm");
  EXPECT_EQ(ArchiveError, 0);
  EXPECT_TRUE(ReadFileBytes("temp.xm") == music);
  ArchiveForgetAll();
}

}  // namespace
