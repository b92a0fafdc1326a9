// The guide for content makers shows the show's entries and scenes as vesper-pack
// --table and --scenes print them from the show's own table, and the README its
// scenes as --scenes --short does: the pages cannot drift from the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::SourcePath;
using testsupport::ToolPath;

// Runs the tool, cuts the text between the guide's two markers and compares it byte for byte with
// what was printed, so that even a changed space or line ending fails. The last two checks look at
// the printed text itself, as a table wrongly printed and then pasted into the guide would still
// match.
TEST(GuideTable, TheGuidesEntryTableIsTheOnePrintedFromTheShowsTable) {
  std::string printed;
  ASSERT_EQ(RunCommand(ToolPath("vesper-pack") + " --table", &printed), 0);
  const std::vector<uint8_t> bytes = ReadFileBytes(SourcePath("docs/making-a-show.md"));
  const std::string guide(bytes.begin(), bytes.end());
  // The newline belongs to the marker, so the cut starts at the table's first character.
  const std::string start = "<!-- entry table: printed by vesper-pack --table -->\n";
  const std::string end = "<!-- end of the entry table -->";
  const size_t from = guide.find(start);
  // Stops the test here: with npos the sum from + start.size() below would wrap round to a small
  // offset and cut unrelated text.
  ASSERT_NE(from, std::string::npos) << "the guide has no entry table";
  // Searching on from the start marker passes over an end marker that stands earlier in the page.
  const size_t to = guide.find(end, from);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(guide.substr(from + start.size(), to - from - start.size()), printed)
      << "print it again: build/bin/vesper-pack --table";
  // One row per entry the show reads, the music first.
  EXPECT_EQ(printed.rfind("| entry | kind | size | read by |\n|---|---|---|---|\n| `music/Vesper.xm` | XM module", 0), 0u);
  EXPECT_NE(printed.find("| `gfx/fxpix/interf1.tga` | TGA picture | 320 x 200 |"), std::string::npos);
  EXPECT_NE(printed.find("| `3d/cemetery/cemetery.3ds` | 3DS scene | 18 cameras, frames 0-63 |"), std::string::npos);
}

// The text between a page's markers.
std::string Between(const std::string& page, const std::string& start, const std::string& end) {
  // A marker that isn't found comes back as a message in place of the text, so the caller's
  // comparison fails and shows which marker is absent.
  const size_t from = page.find(start);
  if (from == std::string::npos) return "(no \"" + start + "\")";
  const size_t to = page.find(end, from);
  if (to == std::string::npos) return "(no \"" + end + "\")";
  return page.substr(from + start.size(), to - from - start.size());
}

std::string ReadPage(const char* path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(SourcePath(path));
  return std::string(bytes.begin(), bytes.end());
}

TEST(GuideTable, TheGuidesAndTheReadmesSceneTablesAreThePrintedOnes) {
  std::string guide, brief;
  ASSERT_EQ(RunCommand(ToolPath("vesper-pack") + " --scenes", &guide), 0);
  ASSERT_EQ(RunCommand(ToolPath("vesper-pack") + " --scenes --short", &brief), 0);
  const std::string end = "<!-- end of the scene table -->";
  // Both pages share the end marker, but their start markers differ: this one closes right after
  // --scenes, so it can't match the one with --short.
  EXPECT_EQ(Between(ReadPage("docs/making-a-show.md"), "<!-- scene table: printed by vesper-pack --scenes -->\n", end),
            guide)
      << "print it again: build/bin/vesper-pack --scenes";
  EXPECT_EQ(Between(ReadPage("README.md"), "<!-- scene table: printed by vesper-pack --scenes --short -->\n", end),
            brief)
      << "print it again: build/bin/vesper-pack --scenes --short";
  // A row a scene, with the orders, pacing and flashes the show has.
  EXPECT_EQ(guide.rfind("| scene | orders | draws, from which entries | flashes and timing |\n|---|---|---|---|\n| 1 | 0-3 |", 0), 0u);
  // The bar in front and the newline behind pin the whole last cell, so extra words in it fail
  // too.
  EXPECT_NE(guide.find("| flashes on rows 0, 1, 33, 37, 41, 45 and every even row from 48 |\n"), std::string::npos);
  EXPECT_NE(guide.find("| flashes on every odd row from 49 of order 17; paced 25 ms |\n"), std::string::npos);
  EXPECT_NE(guide.find("| flashes on rows 8, 24, 40 and 56; paced 25 ms |\n"), std::string::npos);
  EXPECT_NE(guide.find("| flashes on every 8th row of orders 24 and 25, every even row of order 27; paced 25 ms |\n"),
            std::string::npos);
  EXPECT_NE(guide.find("| 18 | 39-42 | "), std::string::npos);
  // Runs over the line's end into the next row, so scene 19 must follow directly. At 4 steps a
  // row, 0-255 is 256 steps, or 64 rows.
  EXPECT_NE(guide.find("| 4 steps a row (0-255 a pattern) |\n| 19 | 43 | "), std::string::npos);
  EXPECT_NE(brief.find("| 3 | 6 | a grey rectangle turning and shrinking | 33 ms |\n"), std::string::npos);
  // The last cell is empty here, yet its bars must still be printed.
  EXPECT_NE(brief.find("\n| 19 | 43 | the screen switching off | |\n"), std::string::npos);
}

TEST(GuideTable, TheReadmeLinksTheGuide) {
  const std::vector<uint8_t> bytes = ReadFileBytes(SourcePath("README.md"));
  const std::string readme(bytes.begin(), bytes.end());
  // The brackets match a Markdown link's target, so a bare mention of the path isn't enough while
  // the link's wording is free.
  EXPECT_NE(readme.find("(docs/making-a-show.md)"), std::string::npos);
}

}  // namespace
