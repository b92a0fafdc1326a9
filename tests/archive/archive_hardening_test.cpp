// Archives that lie about their sizes, archives that are not files, and the
// readers that take memory: what reaches the disk, what is refused, and that the
// memory path gives what the file path gives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "archive_fixtures.h"
#include "support/scratch_dir.h"
#include "support/user_texts.h"

using archivetest::Bytes;
using archivetest::Deflated;
using archivetest::FixtureEntry;
using archivetest::LocalHeader;
using archivetest::MakeDatafile;
using archivetest::NoiseBytes;
using archivetest::Stored;
using archivetest::TextBytes;
using archivetest::ZipOf;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::WriteFileBytes;

namespace {

// While it lives, no file may grow past 1 MiB: a write that tries fails instead of
// filling the disk, so an extraction of gigabytes shows as a failure at once.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered, so the destructor may raise it again without privileges.
  // SIGXFSZ would by default end the process; ignored, it lets the write fail with an error
  // instead.
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &limit);
    previous_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

// The list of open archives is shared by the whole process, and EntryOpen and ArchiveExtract look
// a name up without being told the archive. Forgetting them before and after each test keeps one
// test's entries from answering in another.
class ArchiveHardeningTest : public testing::Test {
 protected:
  void SetUp() override { ArchiveForgetAll(); }
  void TearDown() override { ArchiveForgetAll(); }
};

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

// The names of an archive's listed entries.
std::vector<std::string> ListedNames(const Archive* archive) {
  std::vector<std::string> names;
  for (const ArchiveEntry* entry = archive->firstEntry; entry != nullptr; entry = entry->next) {
    names.emplace_back(entry->name, entry->nameLength);
  }
  return names;
}

}  // namespace

// The 63 bytes are 32 of datafile header, 30 of fixed local header and 1 of name. No data follows,
// yet the entry claims 0xFFFFFFFF bytes. The archive still opens, because the entry was listed
// before the next header was missed.
TEST_F(ArchiveHardeningTest, SixtyThreeByteDatafileClaimingFourGibibytesGivesAnEmptyFile) {
  FixtureEntry liar = Stored("a", Bytes());
  liar.uncompressedSize = 0xFFFFFFFF;
  const Bytes datafile = MakeDatafile(LocalHeader(liar));
  ASSERT_EQ(datafile.size(), 63u);
  WriteFileBytes("Vesper.dat", datafile);
  UnpackDatafile("Vesper.dat", "temp.dat", nullptr);
  ASSERT_NE(ArchiveOpen("temp.dat"), nullptr);
  ASSERT_EQ(ArchiveError, ArchiveErrorBadHeader);  // the end of the file where the next header was due

  const FileSizeLimit limit;
  ArchiveExtract("a", "temp.tga");
  EXPECT_EQ(ArchiveError, ArchiveErrorNoMemory);
  EXPECT_EQ(std::filesystem::file_size("temp.tga"), 0u);
}

// zip cannot go back in a pipe to fill in the sizes once the data is written, so the local headers
// keep their placeholders. Such an entry is expected to be refused, although its data is sound.
TEST_F(ArchiveHardeningTest, ZipWritingToAPipeGivesEmptyFilesAndTheNoMemoryCode) {
  // The files live in a folder of their own, so that no disk file answers for an entry.
  std::filesystem::create_directory("made");
  WriteFileBytes("made/hello.txt", Text("hello\n"));
  WriteFileBytes("made/noise.bin", NoiseBytes(100000, 3));
  std::string output;
  // From files: sizes follow the data, the local headers say 0 compressed bytes.
  ASSERT_EQ(RunCommand("cd made && zip -q - hello.txt noise.bin | cat > ../files.zip 2>&1", &output), 0) << output;
  // From standard input: the local header carries ZIP64's 0xFFFFFFFF markers.
  ASSERT_EQ(RunCommand("cat made/noise.bin | zip -q - - | cat > stdin.zip 2>&1", &output), 0) << output;
  for (const char* archiveName : {"files.zip", "stdin.zip"}) {
    ArchiveForgetAll();
    const Archive* archive = ArchiveOpen(archiveName);
    ASSERT_NE(archive, nullptr) << archiveName;
    const std::vector<std::string> names = ListedNames(archive);
    ASSERT_FALSE(names.empty()) << archiveName;
    const FileSizeLimit limit;
    // Only the first entry is certain to be listed, as its header does not give the length needed
    // to step over its data.
    const std::string first = names.front();
    ArchiveExtract(first.c_str(), "out.bin");
    EXPECT_EQ(ArchiveError, ArchiveErrorNoMemory) << archiveName << " " << first;
    EXPECT_EQ(std::filesystem::file_size("out.bin"), 0u) << archiveName << " " << first;
  }
}

TEST_F(ArchiveHardeningTest, StatedSizesTheDataCannotGiveAreRefused) {
  const Bytes content = TextBytes(2000);
  struct Case {
    const char* what;
    FixtureEntry entry;
    // True expects ArchiveErrorNoMemory and an empty file; false expects a file of the stated size
    // and no such code.
    bool refused;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, FixtureEntry entry, bool refused) { cases.push_back({what, entry, refused}); };
  FixtureEntry entry = Stored("stored-longer", content);
  entry.uncompressedSize = 2001;
  add("stored, size above its stored bytes", entry, true);
  entry = Stored("stored-shorter", content);
  entry.uncompressedSize = 1999;
  add("stored, size below its stored bytes", entry, true);
  entry = Stored("stored-past-the-end", content);
  // Both sizes are raised alike, so they still agree with each other and only the end of the file
  // can give the entry away.
  entry.compressedSize = entry.uncompressedSize = 100000;
  add("stored, data running past the end of the archive", entry, true);
  entry = Deflated("deflated-ratio", content);
  // A DEFLATE match yields at most 258 bytes and costs at least 2 bits, one for the length and one
  // for the distance. That is 4 matches in a byte, or 4 x 258 = 1032 bytes; this entry claims one
  // byte more than that.
  entry.uncompressedSize = static_cast<uint32_t>(entry.data.size()) * 1032 + 1;
  add("deflated, more than 1032 bytes for each compressed byte", entry, true);
  entry = Deflated("deflated-ratio-limit", content);
  entry.uncompressedSize = static_cast<uint32_t>(entry.data.size()) * 1032;
  add("deflated, 1032 bytes for each compressed byte", entry, false);
  entry = Deflated("deflated-zip64", content);
  entry.compressedSize = 0xFFFFFFFF;
  add("deflated, ZIP64 marker as compressed size", entry, true);
  entry = Deflated("deflated-past-the-end", content);
  entry.compressedSize = 50000000;
  // The ratio is only 10 to 1, far below 1032, so it is the compressed size that has to be found
  // impossible.
  entry.uncompressedSize = 500000000;
  add("deflated, 500 MB from the few bytes the archive holds", entry, true);
  entry = Stored("method-12", NoiseBytes(300, 1));
  entry.method = 12;
  // The expected code is that of the size, not ArchiveErrorBadMethod, so the size must be judged
  // before the method.
  entry.uncompressedSize = 0xFFFFFFF0;
  add("method 12 claiming nearly 4 GiB from 300 bytes", entry, true);
  entry = Stored("empty-with-data", content);
  // The exception to the rule that stored sizes must agree: 2000 bytes are held and 0 claimed, and
  // that is accepted.
  entry.uncompressedSize = 0;
  add("nothing claimed: an empty file, no code", entry, false);

  for (const Case& c : cases) {
    // Every case reuses the name temp.dat, so the archive of the case before must be forgotten
    // before the file is rewritten.
    ArchiveForgetAll();
    // Each entry last, so that "past the end" is past the end of the file.
    WriteFileBytes("temp.dat", LocalHeader(c.entry));
    ASSERT_NE(ArchiveOpen("temp.dat"), nullptr) << c.what;
    const FileSizeLimit limit;
    ArchiveExtract(c.entry.name.c_str(), "out.bin");
    if (c.refused) {
      EXPECT_EQ(ArchiveError, ArchiveErrorNoMemory) << c.what;
      EXPECT_EQ(std::filesystem::file_size("out.bin"), 0u) << c.what;
    } else {
      // Other codes are allowed here: the entry at the ratio limit decodes to just 2000 bytes,
      // while its file is expected at the full stated size. That size must stay below the 1 MiB
      // limit, which holds up to 1016 compressed bytes.
      EXPECT_NE(ArchiveError, ArchiveErrorNoMemory) << c.what;
      EXPECT_EQ(std::filesystem::file_size("out.bin"), c.entry.uncompressedSize) << c.what;
    }
  }
}

TEST_F(ArchiveHardeningTest, FolderOpensButRegistersNothing) {
  std::filesystem::create_directory("temp.dat");
  EXPECT_EQ(ArchiveOpen("temp.dat"), nullptr);
  // Failures of the system are reported as errno values, in the same variable as the archive
  // layer's own codes.
  EXPECT_EQ(ArchiveError, EISDIR);
  EXPECT_EQ(ArchiveOpen("absent.dat"), nullptr);
  EXPECT_EQ(ArchiveError, ENOENT);
  // With nothing registered a name is not found, and the next archive is the first.
  EXPECT_EQ(EntryOpen("a"), nullptr);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotFound);
  WriteFileBytes("good.zip", ZipOf({Stored("a", Text("alpha"))}));
  ASSERT_NE(ArchiveOpen("good.zip"), nullptr);
  ArchiveExtract("a", "out.bin");
  EXPECT_EQ(ReadFileBytes("out.bin"), Text("alpha"));
}

TEST_F(ArchiveHardeningTest, ArchiveInMemoryReadsAsTheSameArchiveOnDisk) {
  const Bytes text = TextBytes(100000);
  const Bytes zip = ZipOf({Stored("s", NoiseBytes(5000, 2)), Deflated("d", text), Stored("empty", Bytes())});
  WriteFileBytes("disk.zip", zip);
  const Archive* disk = ArchiveOpen("disk.zip");
  ASSERT_NE(disk, nullptr);
  Archive* memory = ArchiveOpenMemory(zip.data(), static_cast<uint32_t>(zip.size()), "memory.zip");
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(ArchiveError, 0);
  EXPECT_EQ(ListedNames(memory), ListedNames(disk));
  // The loop stops at the end of the shorter list, so a missing entry is caught by the comparison
  // of names above, not here.
  for (const ArchiveEntry *a = disk->firstEntry, *b = memory->firstEntry; a != nullptr && b != nullptr;
       a = a->next, b = b->next) {
    // For the 100000 bytes of "d" these sizes mean 100 full reads, then two full reads and one of
    // 20000, then a single read with room to spare.
    for (const uint32_t piece : {1000u, 40000u, 200000u}) {
      Bytes fromDisk, fromMemory;
      for (auto [archive, entry, out] : {std::tuple{disk, a, &fromDisk}, std::tuple{static_cast<const Archive*>(memory), b, &fromMemory}}) {
        OpenEntry* open = EntryOpenListed(archive, entry);
        ASSERT_NE(open, nullptr);
        Bytes buffer(piece);
        for (uint32_t got; (got = EntryRead(open, buffer.data(), piece)) > 0;) out->insert(out->end(), buffer.begin(), buffer.begin() + got);
        // EntryRead returns 0 at the end of the data and also on failure; only the code tells them
        // apart.
        EXPECT_EQ(ArchiveError, 0);
        EntryClose(open);
      }
      EXPECT_TRUE(fromDisk == fromMemory) << a->name << " in pieces of " << piece;
      // Without this, two readers that stopped equally early would pass as equal.
      EXPECT_EQ(fromMemory.size(), a->uncompressedSize) << a->name;
    }
  }
  // Closed, an archive in memory keeps its names, as one on disk does, but not its data.
  ArchiveClose(memory);
  EXPECT_EQ(ArchiveError, 0);
  // A second close is reported through the code and does no harm to the names, which are used
  // again below.
  ArchiveClose(memory);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotOpen);
  OpenEntry* open = EntryOpenListed(memory, memory->firstEntry);
  char buffer[16];
  EXPECT_EQ(EntryRead(open, buffer, sizeof buffer), 0u);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotOpen);
  EntryClose(open);
}

TEST_F(ArchiveHardeningTest, DatafileInMemoryUnpacksAsTheFileDoes) {
  const Bytes payload = ZipOf({Deflated("music/Vesper.xm", TextBytes(3000))});
  const struct {
    const char* what;
    Bytes datafile;
    bool signatureValid;
  } cases[] = {
      {"a datafile", MakeDatafile(payload, 0x5A), true},
      {"a wrong signature", [&] { Bytes d = MakeDatafile(payload); d[0] = 't'; return d; }(), false},
      {"the header alone", MakeDatafile({}), true},
      {"shorter than the header", Bytes{'T', 'a', 'l'}, false},
  };
  for (const auto& c : cases) {
    WriteFileBytes("Vesper.dat", c.datafile);
    testing::internal::CaptureStderr();
    UnpackDatafile("Vesper.dat", "temp.dat", nullptr);
    const std::string message = testing::internal::GetCapturedStderr();
    // Checks both directions: the message must appear for a wrong signature and must be absent for
    // a valid one.
    EXPECT_EQ(message.find(usertext::InvalidDatafile) == std::string::npos, c.signatureValid) << c.what;
    // A copy, because the function takes a writable buffer and the case is const.
    Bytes inMemory = c.datafile;
    const DatafilePayload unpacked = UnpackDatafileInMemory(inMemory.data(), static_cast<uint32_t>(inMemory.size()));
    EXPECT_EQ(unpacked.signatureValid, c.signatureValid) << c.what;
    EXPECT_TRUE(Bytes(unpacked.bytes, unpacked.bytes + unpacked.size) == ReadFileBytes("temp.dat")) << c.what;
  }
  // temp.dat now holds the output of the last case, the three-byte file, so this check depends on
  // the order of the table.
  EXPECT_TRUE(ReadFileBytes("temp.dat").empty());
}

// Each text is the rest of a sentence that begins with an entry's name. Positive system codes such
// as EACCES end in the system's own wording, and a code that nobody defines, here -7, falls back
// to its number.
TEST(ArchiveErrorTextTest, EveryCodeReadsAfterAnEntryName) {
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {ArchiveErrorNotFound, "is not in the datafile"},
      {ArchiveErrorNotOpen, "cannot be read: the archive is closed"},
      {ArchiveErrorNoMemory, "cannot be held: its stated size is more than its data can give, or than memory allows"},
      {ArchiveErrorBadHeader, "is damaged: a ZIP header is missing or cut short"},
      {ArchiveErrorNameTooLong, "is damaged: a name or extra field is longer than 255 bytes"},
      {ArchiveErrorBadMethod, "is compressed with a method other than stored and deflated"},
      {InflateInputExhausted, "is cut short: its compressed data ends before its last block"},
      {InflateInvalidData, "is damaged: its compressed data is invalid"},
      {InflateNoMemory, "cannot be decoded: no memory for the decoder"},
      {EACCES, "cannot be read: Permission denied"},
      {-7, "cannot be read (error -7)"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ArchiveErrorText(c.code), c.text) << c.code;
}
