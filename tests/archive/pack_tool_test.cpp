/*
 * Runs the vesper-pack program as a separate process and checks its exit status, its two output
 * streams and the files it leaves. The cases build folders, archives or datafiles in the working
 * directory and call the tool through RunPack. Good input is judged by the tool's own --list and
 * --extract, by the archive reader inside this process and by unzip. Bad input must be refused
 * with a single line of error text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "archive_fixtures.h"
#include "support/scratch_dir.h"

using archivetest::Bytes;
using archivetest::Deflated;
using archivetest::FixtureEntry;
using archivetest::MakeDatafile;
using archivetest::NoiseBytes;
using archivetest::Stored;
using archivetest::TextBytes;
using archivetest::ZipOf;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::WriteFileBytes;

namespace fs = std::filesystem;

namespace {

struct ToolRun {
  int status;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// The shell splits the arguments, so one string can hold several; only the tool's path is quoted.
// Standard error goes through a file to keep it apart from the output that RunCommand collects,
// and each run overwrites that file.
ToolRun RunPack(const std::string& arguments) {
  ToolRun run;
  run.status = RunCommand("'" + testsupport::ToolPath("vesper-pack") + "' " + arguments + " 2>pack-errors.txt", &run.output);
  const Bytes errors = ReadFileBytes("pack-errors.txt");
  run.errors.assign(errors.begin(), errors.end());
  return run;
}

// Names may contain folders, which are created as needed. Files already under the root stay, so a
// case that needs an exact tree must start with a fresh root.
void WriteTree(const std::string& root, const std::map<std::string, Bytes>& files) {
  for (const auto& [name, content] : files) {
    fs::create_directories(fs::path(root + "/" + name).parent_path());
    WriteFileBytes(root + "/" + name, content);
  }
}

// Covers an entry without data, noise that deflate cannot shrink, long text that it can, nested
// folders and a name with spaces.
const std::map<std::string, Bytes> Content = {
    {"empty", Bytes()},
    {"music/Vesper.xm", TextBytes(3000)},
    {"gfx/2d_tex/noise.tga", NoiseBytes(150000, 21)},
    {"3d/spin1/spin1.3ds", TextBytes(250000)},
    {"name with spaces.txt", Bytes{'o', 'k'}},
};

class VesperPackTest : public testing::Test {
 protected:
  void SetUp() override { ArchiveForgetAll(); }
  void TearDown() override { ArchiveForgetAll(); }
};

}  // namespace

TEST_F(VesperPackTest, PackedFolderExtractsToTheSameFiles) {
  WriteTree("content", Content);
  ToolRun run = RunPack("content Vesper.dat");
  ASSERT_EQ(run.status, 0) << run.errors;

  run = RunPack("--list Vesper.dat");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("stored                0            0  empty\n"), std::string::npos) << run.output;
  // Noise gains nothing from deflate, so the tool stores it and both sizes are 150000. The size
  // next to the name is the unpacked one, as the 250000 of the deflated spin1.3ds shows.
  EXPECT_NE(run.output.find("stored           150000       150000  gfx/2d_tex/noise.tga\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("deflated"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("250000  3d/spin1/spin1.3ds\n"), std::string::npos) << run.output;

  run = RunPack("--extract Vesper.dat back");
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const auto& [name, content] : Content) EXPECT_TRUE(ReadFileBytes("back/" + name) == content) << name;
}

TEST_F(VesperPackTest, PackedDatafileIsWhatTheShowAndOtherZipProgramsRead) {
  WriteTree("content", Content);
  ASSERT_EQ(RunPack("content Vesper.dat").status, 0);
  UnpackDatafile("Vesper.dat", "temp.dat", nullptr);
  ASSERT_NE(ArchiveOpen("temp.dat"), nullptr);
  EXPECT_EQ(ArchiveError, 0);
  for (const auto& [name, content] : Content) {
    ArchiveExtract(name.c_str(), "out.bin");
    EXPECT_TRUE(ReadFileBytes("out.bin") == content) << name;
  }
  // Only what the show reads: sizes in the local headers, no ZIP64, no encryption.
  for (const ArchiveEntry* entry = ArchiveOpen("temp.dat")->firstEntry; entry != nullptr; entry = entry->next) {
    // 0x0009 joins bit 0 (encrypted) and bit 3 (sizes after the data). A size of 0xFFFFFFFF would
    // mean that the real one is in a ZIP64 field.
    EXPECT_EQ(entry->flags & 0x0009u, 0u) << entry->name;
    EXPECT_TRUE(entry->method == ArchiveMethodStored || entry->method == ArchiveMethodDeflated) << entry->name;
    EXPECT_NE(entry->uncompressedSize, 0xFFFFFFFFu) << entry->name;
    EXPECT_NE(entry->compressedSize, 0xFFFFFFFFu) << entry->name;
  }
  std::string output;
  // unzip finds the entries through the central directory, and -t checks each one against its
  // CRC-32.
  EXPECT_EQ(RunCommand("unzip -tq temp.dat 2>&1", &output), 0) << output;
}

TEST_F(VesperPackTest, ZipArchiveIsWrappedByteForByte) {
  WriteTree("content", Content);
  std::string output;
  ASSERT_EQ(RunCommand("cd content && zip -q -r ../made.zip . 2>&1", &output), 0) << output;
  ASSERT_EQ(RunPack("made.zip Vesper.dat").status, 0);
  const Bytes datafile = ReadFileBytes("Vesper.dat");
  // Must come before the memcmp, which reads the first 13 bytes.
  ASSERT_GE(datafile.size(), 32u);
  EXPECT_EQ(std::memcmp(datafile.data(), "TallowcaskPak", 13), 0);
  UnpackDatafile("Vesper.dat", "temp.dat", nullptr);
  EXPECT_TRUE(ReadFileBytes("temp.dat") == ReadFileBytes("made.zip"));

  // zip -r also adds entries for the folders themselves, so extraction has to cope with those too.
  const ToolRun run = RunPack("--extract Vesper.dat back");
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const auto& [name, content] : Content) EXPECT_TRUE(ReadFileBytes("back/" + name) == content) << name;
}

// Bad input: one line on standard error naming what is wrong, a non-zero status, no output file.
TEST_F(VesperPackTest, BadInputGetsOneClearLine) {
  FixtureEntry bzip2 = Stored("packed.bz2", TextBytes(100));
  bzip2.method = 12;
  FixtureEntry streamed = Deflated("streamed.txt", TextBytes(100));
  streamed.flags = 0x0008;
  streamed.compressedSize = 0;
  Bytes truncated = ZipOf({Stored("a", TextBytes(100)), Stored("b", TextBytes(100))});
  truncated.resize(truncated.size() - 46 - 50);
  // One changed byte in the middle of the compressed data leaves the headers intact, so the damage
  // shows only when the entry is decoded.
  FixtureEntry corrupt = Deflated("corrupt.txt", TextBytes(5000));
  corrupt.data[corrupt.data.size() / 2] ^= 0x55;
  FixtureEntry badCrc = Stored("crc.txt", TextBytes(50));
  // The stored data is intact and only the checksum differs, so nothing but a CRC-32 comparison
  // can notice it.
  badCrc.crc ^= 1;

  // Each prepare step runs just before the tool, and message is a part of the expected error line.
  // The long name has 7 + 250 = 257 characters, over the 255 allowed, while its last part stays
  // short enough for common file systems. The big folder holds two noise files of 6000000 bytes:
  // each fits the limit of 10000000 alone, but together they make 12000000 that cannot be
  // compressed below it.
  const struct {
    const char* what;
    std::function<void()> prepare;
    const char* arguments;
    const char* message;
  } cases[] = {
      {"no arguments", [] {}, "", "wrong arguments"},
      {"unknown option", [] {}, "--pack x y", "wrong arguments"},
      {"missing input", [] {}, "absent out.dat", "\"absent\": no such file or directory"},
      {"empty folder", [] { fs::create_directory("empty"); }, "empty out.dat", "holds no files"},
      {"entry name over 255 bytes",
       [] { WriteTree("long", {{"folder/" + std::string(250, 'n'), Bytes{1}}}); },
       "long out.dat", "at most 255"},
      {"folder over the size limit",
       [] { WriteTree("big", {{"a.bin", NoiseBytes(6000000, 1)}, {"b.bin", NoiseBytes(6000000, 2)}}); },
       "big out.dat", "10000000"},
      {"archive over the size limit",
       [] {
         WriteFileBytes("big.zip", ZipOf({Stored("a", Bytes{1})}));
         // Pads the small archive with zeros to the limit itself, which is already too much for an
         // archive that still has to be wrapped. The datafile in the listing case below is one
         // byte past the limit instead.
         fs::resize_file("big.zip", DatafileCapacity);
       },
       "big.zip out.dat", "10000000"},
      {"not a ZIP archive", [] { WriteFileBytes("notes.zip", TextBytes(100)); }, "notes.zip out.dat",
       "not a ZIP archive"},
      {"method the show cannot read", [=] { WriteFileBytes("bz.zip", ZipOf({bzip2})); }, "bz.zip out.dat",
       "method 12"},
      {"data descriptor", [=] { WriteFileBytes("dd.zip", ZipOf({streamed})); }, "dd.zip out.dat", "data descriptor"},
      {"truncated archive", [=] { WriteFileBytes("cut.zip", truncated); }, "cut.zip out.dat", "cut short"},
      {"listing something else", [] { WriteFileBytes("notes.dat", TextBytes(100)); }, "--list notes.dat",
       "is not a datafile"},
      {"listing a short file", [] { WriteFileBytes("short.dat", Bytes{'T', 'a'}); }, "--list short.dat",
       "is not a datafile"},
      {"listing a datafile over the size limit",
       [] {
         WriteFileBytes("huge.dat", MakeDatafile({}));
         fs::resize_file("huge.dat", DatafileCapacity + 1);
       },
       "--list huge.dat", "10000000"},
      {"listing a truncated archive", [=] { WriteFileBytes("cut.dat", MakeDatafile(truncated)); },
       "--list cut.dat", "cut short"},
      {"extracting a truncated archive", [=] { WriteFileBytes("cut.dat", MakeDatafile(truncated)); },
       "--extract cut.dat out", "cut short"},
      {"extracting invalid compressed data", [=] { WriteFileBytes("bad.dat", MakeDatafile(ZipOf({corrupt}))); },
       "--extract bad.dat out", "corrupt.txt"},
      {"extracting a damaged entry", [=] { WriteFileBytes("crc.dat", MakeDatafile(ZipOf({badCrc}))); },
       "--extract crc.dat out", "CRC-32"},
  };
  for (const auto& c : cases) {
    // Outputs left by an earlier case would make the checks for missing files fail.
    fs::remove_all("out.dat");
    fs::remove_all("out");
    c.prepare();
    const ToolRun run = RunPack(c.arguments);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << c.what << ": " << run.errors;
    EXPECT_FALSE(fs::exists("out.dat")) << c.what;
    // A cut archive must be refused before the target folder is created. The corrupt and damaged
    // entries come to light only during extraction, so for them the folder is not checked.
    if (std::strstr(c.arguments, "--extract cut.dat") != nullptr) {
      EXPECT_FALSE(fs::exists("out")) << c.what;
    }
  }
}

// Archives the show cannot read: one line naming the entry and why, the way out, status 1.
TEST_F(VesperPackTest, ArchivesTheShowCannotReadAreRefusedWithTheWayOut) {
  WriteTree("made", {{"hello.txt", TextBytes(100)}, {"noise.bin", NoiseBytes(5000, 4)}});
  std::string output;
  ASSERT_EQ(RunCommand("cd made && zip -q - hello.txt noise.bin | cat > ../piped.zip 2>&1", &output), 0) << output;
  // The second "-" makes zip read standard input, and the entry gets that name. Its length is
  // unknown in advance, so zip also reserves ZIP64 sizes, and the message has to give both
  // reasons.
  ASSERT_EQ(RunCommand("cat made/noise.bin | zip -q - - | cat > stdin.zip 2>&1", &output), 0) << output;
  FixtureEntry secret = Stored("secret.txt", TextBytes(100));
  // Only the flag is set and the data stays plain, so the flag alone must cause the refusal. A
  // readable entry stands before this one, so looking at the first entry is not enough.
  secret.flags = 0x0001;
  WriteFileBytes("encrypted.zip", ZipOf({Stored("plain.txt", TextBytes(10)), secret}));
  FixtureEntry liar = Deflated("liar.txt", TextBytes(100));
  // Deflate expands a byte to at most about 1032, so the stream of 100 bytes of text cannot
  // produce 3000000.
  liar.uncompressedSize = 3000000;
  WriteFileBytes("liar.zip", ZipOf({liar}));
  const struct {
    const char* archive;
    const char* why;
  } cases[] = {
      {"piped.zip", "entry \"hello.txt\" keeps its sizes in a data descriptor"},
      {"stdin.zip", "entry \"-\" keeps its sizes in a data descriptor after its data (as zip writing to a pipe does) "
                    "and has ZIP64 sizes"},
      {"encrypted.zip", "entry \"secret.txt\" is encrypted"},
      {"liar.zip", "entry \"liar.txt\" claims 3000000 bytes from"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunPack(std::string(c.archive) + " out.dat");
    EXPECT_EQ(run.status, 1) << c.archive;
    EXPECT_NE(run.errors.find(c.why), std::string::npos) << c.archive << ": " << run.errors;
    EXPECT_NE(run.errors.find("pack its folder instead (vesper-pack FOLDER out.dat)"), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_FALSE(fs::exists("out.dat")) << c.archive;
  }
}

// Tries parent steps at the start and behind a folder, an absolute path, backslashes, a bare ".."
// and a drive letter. The target is two folders deep, so "../evil.txt" would land in "box", where
// the case looks for it.
TEST_F(VesperPackTest, ExtractRefusesNamesThatLeaveTheFolder) {
  for (const char* name : {"../evil.txt", "/tmp/evil.txt", "a/../../evil.txt", "a\\..\\..\\evil.txt", "..", "C:evil"}) {
    fs::remove_all("box");
    fs::create_directories("box/inner");
    // The harmless entry comes first, so a tool that checked each name only when writing it would
    // leave "fine.txt" behind. All names have to be checked before the first write.
    WriteFileBytes("escape.dat", MakeDatafile(ZipOf({Stored("fine.txt", Bytes{1}), Stored(name, Bytes{'x'})})));
    const ToolRun run = RunPack("--extract escape.dat box/inner");
    EXPECT_NE(run.status, 0) << name;
    EXPECT_NE(run.errors.find("refusing entry"), std::string::npos) << name << ": " << run.errors;
    EXPECT_TRUE(fs::is_empty("box/inner")) << name;  // nothing is written, not even the fine entry
    EXPECT_FALSE(fs::exists("box/evil.txt")) << name;
    EXPECT_FALSE(fs::exists("evil.txt")) << name;
  }
}
