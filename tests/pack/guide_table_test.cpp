// The guide for content makers shows the show's entries as vesper-pack --table
// prints them from the show's own table: the page cannot drift from the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::SourcePath;
using testsupport::ToolPath;

TEST(GuideTable, TheGuidesEntryTableIsTheOnePrintedFromTheShowsTable) {
  std::string printed;
  ASSERT_EQ(RunCommand(ToolPath("vesper-pack") + " --table", &printed), 0);
  const std::vector<uint8_t> bytes = ReadFileBytes(SourcePath("docs/making-a-show.md"));
  const std::string guide(bytes.begin(), bytes.end());
  const std::string start = "<!-- entry table: printed by vesper-pack --table -->\n";
  const std::string end = "<!-- end of the entry table -->";
  const size_t from = guide.find(start);
  ASSERT_NE(from, std::string::npos) << "the guide has no entry table";
  const size_t to = guide.find(end, from);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(guide.substr(from + start.size(), to - from - start.size()), printed)
      << "print it again: build/bin/vesper-pack --table";
  // One row per entry the show reads, the music first.
  EXPECT_EQ(printed.rfind("| entry | kind | size | read by |\n|---|---|---|---|\n| `music/Vesper.xm` | XM module", 0), 0u);
  EXPECT_NE(printed.find("| `gfx/fxpix/interf1.tga` | TGA picture | 320 x 200 |"), std::string::npos);
  EXPECT_NE(printed.find("| `3d/cemetery/cemetery.3ds` | 3DS scene | 18 cameras, frames 0-63 |"), std::string::npos);
}

TEST(GuideTable, TheReadmeLinksTheGuide) {
  const std::vector<uint8_t> bytes = ReadFileBytes(SourcePath("README.md"));
  const std::string readme(bytes.begin(), bytes.end());
  EXPECT_NE(readme.find("(docs/making-a-show.md)"), std::string::npos);
}

}  // namespace
