/*
 * Checks that archives made by the zip command and by Python's zipfile module can be read by the
 * archive reader. One case wraps such archives with MakeDatafile, unpacks them to "temp.dat" and
 * extracts each known file by name; the other opens an archive that zip wrote to a pipe. Files and
 * commands use relative paths, so both cases need a working directory they can write to.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "archive_fixtures.h"
#include "support/scratch_dir.h"

using archivetest::Bytes;
using archivetest::MakeDatafile;
using archivetest::NoiseBytes;
using archivetest::TextBytes;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::WriteFileBytes;

namespace {

// The content lives in "made/", so that no file on disk answers for an entry name.
std::map<std::string, Bytes> MakeContent() {
  // Covers an entry without data, a tiny one, noise that deflate cannot shrink and text that it
  // can.
  const std::map<std::string, Bytes> files = {
      {"empty.txt", Bytes()},
      {"small.txt", Bytes{'h', 'i', '\n'}},
      {"gfx/2d_tex/noise.bin", NoiseBytes(150000, 11)},
      {"3d/spin1/words.txt", TextBytes(200000)},
  };
  for (const auto& [name, content] : files) {
    std::filesystem::create_directories(std::filesystem::path("made/" + name).parent_path());
    WriteFileBytes("made/" + name, content);
  }
  return files;
}

// Walks the current folder, so it must run inside "made"; relpath drops the leading "./" of
// os.walk, which makes the entry names equal the map's keys.
const char* const PythonZip =
    "import os, sys, zipfile\n"
    "method = zipfile.ZIP_DEFLATED if sys.argv[2] == 'deflated' else zipfile.ZIP_STORED\n"
    "with zipfile.ZipFile(sys.argv[1], 'w', method) as z:\n"
    "    for root, dirs, files in os.walk('.'):\n"
    "        for f in sorted(files):\n"
    "            path = os.path.join(root, f)\n"
    "            z.write(path, os.path.relpath(path, '.'))\n";

class ArchiveInteropTest : public testing::Test {
 protected:
  void SetUp() override { ArchiveForgetAll(); }
  void TearDown() override { ArchiveForgetAll(); }
};

}  // namespace

// ZIP archives from other programs, scrambled into a datafile, unpack and extract as the show does it.
TEST_F(ArchiveInteropTest, ArchivesFromOtherProgramsExtractToTheirFiles) {
  const std::map<std::string, Bytes> files = MakeContent();
  WriteFileBytes("zipper.py", Bytes(PythonZip, PythonZip + std::strlen(PythonZip)));
  const struct {
    const char* command;
    bool allStored;
  } makers[] = {
      {"cd made && zip -q -r -0 ../made.zip .", true},
      {"cd made && zip -q -r -9 ../made.zip .", false},
      {"cd made && python3 ../zipper.py ../made.zip stored", true},
      {"cd made && python3 ../zipper.py ../made.zip deflated", false},
  };
  for (const auto& maker : makers) {
    ArchiveForgetAll();
    // zip adds to an archive that already exists, so a leftover would mix the entries of two
    // makers.
    std::filesystem::remove("made.zip");
    std::string output;
    ASSERT_EQ(RunCommand(std::string(maker.command) + " 2>&1", &output), 0) << output;
    WriteFileBytes("Vesper.dat", MakeDatafile(ReadFileBytes("made.zip")));
    UnpackDatafile("Vesper.dat", "temp.dat", nullptr);
    const Archive* archive = ArchiveOpen("temp.dat");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ArchiveError, 0) << maker.command;
    bool sawDeflated = false;
    for (const ArchiveEntry* entry = archive->firstEntry; entry != nullptr; entry = entry->next) {
      sawDeflated = sawDeflated || entry->method == ArchiveMethodDeflated;
    }
    // One deflated entry is enough: a program told to compress may still store a file that does
    // not shrink, such as the empty one.
    EXPECT_EQ(sawDeflated, !maker.allStored) << maker.command;
    for (const auto& [name, content] : files) {
      ArchiveExtract(name.c_str(), "out.bin");
      EXPECT_EQ(ArchiveError, 0) << maker.command << ": " << name;
      EXPECT_TRUE(ReadFileBytes("out.bin") == content) << maker.command << ": " << name;
    }
  }
}

// zip writing to a pipe cannot go back to fill in the sizes: they follow the data.
TEST_F(ArchiveInteropTest, StreamedZipEndsTheListingAtItsFirstEntry) {
  MakeContent();
  std::string output;
  ASSERT_EQ(RunCommand("cd made && zip -q - small.txt | cat > ../streamed.zip", &output), 0);
  const Archive* archive = ArchiveOpen("streamed.zip");
  ASSERT_NE(archive, nullptr);
  // The entry itself is still listed, but without its size the start of the next header is
  // unknown. With a single file packed, next would be null anyway; the error code shows that the
  // listing broke off. Flag 0x0008 marks sizes kept after the data.
  EXPECT_EQ(ArchiveError, ArchiveErrorBadHeader);
  ASSERT_NE(archive->firstEntry, nullptr);
  EXPECT_NE(archive->firstEntry->flags & 0x0008, 0u);
  EXPECT_EQ(archive->firstEntry->next, nullptr);
}
