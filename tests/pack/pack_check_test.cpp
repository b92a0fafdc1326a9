// vesper-pack --check: every entry the show reads listed with what reads it, and
// each problem named as loading would name it, for a folder and for a datafile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/show_fixture.h"
#include "music/tiny_xm.h"
#include "support/scratch_dir.h"

namespace {
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ToolPath;
using testsupport::WriteFileBytes;

using CheckRun = testsupport::CommandRun;

CheckRun Check(const std::string& what) {
  return testsupport::RunCommandWithErrors(ToolPath("vesper-pack") + " --check " + what);
}

// An uncompressed 24-bit TGA of one grey.
std::vector<uint8_t> GreyTga(uint16_t width, uint16_t height) {
  std::vector<uint8_t> tga(18, 0);
  tga[2] = 2;
  tga[12] = static_cast<uint8_t>(width);
  tga[13] = static_cast<uint8_t>(width >> 8);
  tga[14] = static_cast<uint8_t>(height);
  tga[15] = static_cast<uint8_t>(height >> 8);
  tga[16] = 24;
  tga.resize(18 + size_t{width} * height * 3, 0x80);
  return tga;
}

// 21 orders of a quick pattern: the music ends in order 20, long before order 44.
std::vector<uint8_t> ModuleEndingAtOrder20() {
  tinyxm::Song song;
  song.speed = 1;
  song.bpm = 255;
  song.patterns = {tinyxm::Pattern{64, {{0, 0, 49, 1, 0, 0x0F, 1}}}};
  song.orders.assign(21, 0);
  return tinyxm::Build(song);
}

// The test content with a missing picture, a texture of the wrong size, a module
// that ends before order 44, a scene with too few cameras and a picture that is no TGA.
void BreakContent(const std::string& folder) {
  ASSERT_EQ(std::remove((folder + "/gfx/pictures/boom2.tga").c_str()), 0);
  WriteFileBytes(folder + "/gfx/2d_tex/grid.tga", GreyTga(128, 128));
  WriteFileBytes(folder + "/music/Vesper.xm", ModuleEndingAtOrder20());
  WriteFileBytes(folder + "/3d/capsule/capsule.3ds", ReadFileBytes(folder + "/3d/spin1/spin1.3ds"));
  WriteFileBytes(folder + "/gfx/texts/feat.tga", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'T', 'G', 'A'});
}

size_t CountLines(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(PackCheck, AGoodDatafileAndItsFolderPassWithEveryEntryListed) {
  showtest::WriteShowDatafile("content");
  for (const char* what : {"Vesper.dat", "content"}) {
    SCOPED_TRACE(what);
    const CheckRun run = Check(what);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // A header, one line per entry the show reads (the marble twice), the verdict.
    EXPECT_EQ(CountLines(run.out), 1 + 69 + 1u) << run.out;
    EXPECT_NE(run.out.find("music/Vesper.xm"), std::string::npos);
    EXPECT_NE(run.out.find("reaches 44"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("256 x 256; scene 7: the tunnel's texture"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Every entry the show reads is present, readable and of the size it needs."),
              std::string::npos);
  }
}

TEST(PackCheck, NamesEveryProblemOfAFolderAndEndsWithStatus1) {
  showtest::WriteShowDatafile("content");
  BreakContent("content");
  const CheckRun run = Check("content");
  EXPECT_EQ(run.status, 1);
  for (const char* problem :
       {"vesper-pack: \"gfx/pictures/boom2.tga\" is missing from the folder",
        "vesper-pack: \"gfx/2d_tex/grid.tga\" is 128 x 128, not the 256 x 256 the show draws it at; it is left out",
        "vesper-pack: \"music/Vesper.xm\" ends at order 20, row 63, before order 44, where the show ends",
        "vesper-pack: \"3d/capsule/capsule.3ds\" has 1 camera; the show draws through 2",
        "vesper-pack: \"gfx/texts/feat.tga\" is no picture the show reads",
        "vesper-pack: 5 problems: the show would leave something out or stop"}) {
    EXPECT_NE(run.err.find(problem), std::string::npos) << problem << "\n" << run.err;
  }
  EXPECT_EQ(CountLines(run.err), 6u) << run.err;
  EXPECT_NE(run.out.find("PROBLEM    gfx/2d_tex/grid.tga"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ok         gfx/2d_tex/tunnel.tga"), std::string::npos) << run.out;
}

TEST(PackCheck, NamesTheProblemsOfADatafileAsLoadingDoes) {
  showtest::WriteShowDatafile("content");
  BreakContent("content");
  ASSERT_EQ(RunCommand(ToolPath("vesper-pack") + " content broken.dat >/dev/null"), 0);
  const CheckRun run = Check("broken.dat");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("vesper-pack: \"gfx/pictures/boom2.tga\" is not in the datafile"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("\"gfx/2d_tex/grid.tga\" is 128 x 128"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\"music/Vesper.xm\" ends at order 20"), std::string::npos) << run.err;
}

TEST(PackCheck, RefusesWhatIsNeitherADatafileNorAFolder) {
  WriteFileBytes("notes.txt", std::vector<uint8_t>{'h', 'i'});
  const CheckRun notDatafile = Check("notes.txt");
  EXPECT_EQ(notDatafile.status, 1);
  EXPECT_NE(notDatafile.err.find("\"notes.txt\" is not a datafile"), std::string::npos) << notDatafile.err;
  const CheckRun missing = Check("nowhere");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("\"nowhere\": no such file or directory"), std::string::npos) << missing.err;
}

}  // namespace
