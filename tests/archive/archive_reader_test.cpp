/*
 * Builds small zip files in the working directory, opens them with ArchiveOpen and checks what
 * comes back through ArchiveExtract or through EntryOpen, EntryRead and EntryClose. The reader
 * keeps its archives and ArchiveError in state shared by the whole process, so the fixture calls
 * ArchiveForgetAll before and after each test. ArchiveError tells how a call went and has to be
 * checked before another reader call changes it. The cases cover name lookup, both storage
 * methods, damaged or cut archives, and handles or archives that are already closed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_reader.h"
#include "archive_fixtures.h"
#include "support/scratch_dir.h"

using archivetest::Bytes;
using archivetest::Deflated;
using archivetest::FixtureEntry;
using archivetest::LocalHeader;
using archivetest::NoiseBytes;
using archivetest::Stored;
using archivetest::TextBytes;
using archivetest::ZipOf;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Clears the reader's archives on both sides of a test. Lookups go through the archives in the
// order they were opened, so one left over from an earlier test would answer first.
class ArchiveReaderTest : public testing::Test {
 protected:
  void SetUp() override { ArchiveForgetAll(); }
  void TearDown() override { ArchiveForgetAll(); }

  // Returns what ArchiveOpen returns and leaves ArchiveError as that call set it, so a test can
  // check the listing result right after. The zip is written first, replacing the content of an
  // older file at that path.
  Archive* OpenZip(const std::string& path, const std::vector<FixtureEntry>& entries) {
    WriteFileBytes(path, ZipOf(entries));
    return ArchiveOpen(path.c_str());
  }

  // Extracts name into "out.bin" and returns its bytes.
  Bytes Extract(const std::string& name) {
    // The same output file serves each extraction. This works because a name that is not found
    // still leaves an empty file, so bytes of an earlier extraction cannot pass for a result.
    ArchiveExtract(name.c_str(), "out.bin");
    return ReadFileBytes("out.bin");
  }

  // Walks the linked list from firstEntry, so the names come in list order. The length is taken
  // from nameLength and not from a terminator, which lets a wrong stored length show up as a wrong
  // name.
  static std::vector<std::string> ListedNames(const Archive* archive) {
    std::vector<std::string> names;
    for (const ArchiveEntry* entry = archive->firstEntry; entry != nullptr; entry = entry->next) {
      names.emplace_back(entry->name, entry->nameLength);
    }
    return names;
  }
};

}  // namespace

TEST_F(ArchiveReaderTest, NamesMatchRegardlessOfCaseAndSeparator) {
  ASSERT_NE(OpenZip("temp.dat", {Stored("gfx/2d_tex/tunnel.tga", BytesOf("tunnel"))}), nullptr);
  // Case and the two separators are interchangeable, but nothing else is normalised: a missing
  // last letter, a trailing space, a doubled separator, a dropped folder and an empty name must
  // all miss.
  const struct {
    const char* name;
    bool found;
  } lookups[] = {
      {"gfx/2d_tex/tunnel.tga", true},  {"GFX/2D_TEX/TUNNEL.TGA", true},   {"gfx\\2d_tex\\tunnel.tga", true},
      {"Gfx\\2D_tex/Tunnel.TGA", true}, {"gfx/2d_tex/tunnel.tg", false},   {"gfx/2d_tex/tunnel.tga ", false},
      {"gfx//2d_tex/tunnel.tga", false}, {"2d_tex/tunnel.tga", false},      {"", false},
  };
  for (const auto& lookup : lookups) {
    const Bytes out = Extract(lookup.name);
    EXPECT_EQ(out, lookup.found ? BytesOf("tunnel") : Bytes()) << lookup.name;
    // The output file is empty on a miss, but an empty entry would give the same, so the error
    // code is what tells the two apart.
    EXPECT_EQ(ArchiveError, lookup.found ? 0 : ArchiveErrorNotFound) << lookup.name;
  }
}

TEST_F(ArchiveReaderTest, OrdinaryDiskFileTakesTheEntrysPlace) {
  // All four entries hold "archive" and their counterparts on disk hold "disk" or are a folder, so
  // the extracted text shows which source was used. "MUSIC/Vesper.xm" misses on a case-sensitive
  // disk but still matches the entry, since entry names ignore case.
  ASSERT_NE(OpenZip("temp.dat", {Stored("music/Vesper.xm", BytesOf("archive")), Stored(".secret", BytesOf("archive")),
                                 Stored("gfx", BytesOf("archive")), Stored("sub/.hidden", BytesOf("archive"))}),
            nullptr);
  std::filesystem::create_directories("music");
  std::filesystem::create_directories("gfx");
  std::filesystem::create_directories("sub");
  WriteFileBytes("music/Vesper.xm", BytesOf("disk"));
  WriteFileBytes(".secret", BytesOf("disk"));
  WriteFileBytes("sub/.hidden", BytesOf("disk"));
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"music/Vesper.xm", "disk"},   // an ordinary file wins
      {"music\\Vesper.xm", "disk"},  // "\" separates on disk as it does in entry names
      {"MUSIC/Vesper.xm", "archive"},
      {".secret", "archive"},  // hidden files do not count
      {"sub/.hidden", "archive"},
      {"gfx", "archive"},  // nor do folders
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Extract(c.name), BytesOf(c.content)) << c.name;
    EXPECT_EQ(ArchiveError, 0) << c.name;
  }
}

TEST_F(ArchiveReaderTest, DiskFileIsFoundWithoutAnyArchive) {
  WriteFileBytes("loose.tga", BytesOf("loose bytes"));
  // With no archive open, the handle stands for the disk file itself. Its size is 11, the length
  // of "loose bytes".
  OpenEntry* entry = EntryOpen("loose.tga");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(EntrySize(entry), 11u);
  EntryClose(entry);
  EXPECT_EQ(Extract("loose.tga"), BytesOf("loose bytes"));
  EXPECT_EQ(EntryOpen("absent.tga"), nullptr);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotFound);
}

TEST_F(ArchiveReaderTest, FirstArchiveAndFirstEntryWin) {
  // "x" and "X" are the same name to the lookup, so the second entry is a duplicate that the first
  // one hides. The "x" in second.zip is hidden too, while "y" shows that the search goes on to
  // later archives.
  ASSERT_NE(OpenZip("first.zip", {Stored("x", BytesOf("one")), Stored("X", BytesOf("two"))}), nullptr);
  ASSERT_NE(OpenZip("second.zip", {Stored("x", BytesOf("three")), Stored("y", BytesOf("four"))}), nullptr);
  EXPECT_EQ(Extract("x"), BytesOf("one"));
  EXPECT_EQ(Extract("y"), BytesOf("four"));
}

TEST_F(ArchiveReaderTest, NameFoundNowhereGivesAnEmptyFile) {
  // The old content proves that a failed extraction empties an existing output file instead of
  // leaving it as it was.
  WriteFileBytes("out.bin", BytesOf("old content"));
  EXPECT_EQ(Extract("music/Vesper.xm"), Bytes());  // no archive open yet
  EXPECT_EQ(ArchiveError, ArchiveErrorNotFound);
  ASSERT_NE(OpenZip("temp.dat", {Stored("a", BytesOf("a"))}), nullptr);
  EXPECT_EQ(Extract("music/Vesper.xm"), Bytes());
  EXPECT_EQ(ArchiveError, ArchiveErrorNotFound);
}

TEST_F(ArchiveReaderTest, StoredAndDeflatedEntriesExtractToTheSameBytes) {
  // The sizes run from nothing over a single byte to 150000 and 200000 bytes. Each content is
  // packed both ways under the same number, so "stored2" and "deflated2" must give equal bytes.
  const std::vector<Bytes> contents = {Bytes(), BytesOf("x"), NoiseBytes(150000, 7), TextBytes(200000)};
  std::vector<FixtureEntry> entries;
  for (size_t i = 0; i < contents.size(); ++i) {
    entries.push_back(Stored("stored" + std::to_string(i), contents[i]));
    entries.push_back(Deflated("deflated" + std::to_string(i), contents[i]));
  }
  ASSERT_NE(OpenZip("temp.dat", entries), nullptr);
  for (size_t i = 0; i < contents.size(); ++i) {
    EXPECT_TRUE(Extract("stored" + std::to_string(i)) == contents[i]) << i;
    EXPECT_EQ(ArchiveError, 0);
    EXPECT_TRUE(Extract("deflated" + std::to_string(i)) == contents[i]) << i;
    EXPECT_EQ(ArchiveError, 0);
  }
}

TEST_F(ArchiveReaderTest, EntriesReadInPiecesGiveTheWholeContent) {
  const Bytes content = TextBytes(100000);
  ASSERT_NE(OpenZip("temp.dat", {Stored("s", content), Deflated("d", content)}), nullptr);
  for (const char* name : {"s", "d"}) {
    // For 100000 bytes, pieces of 32768 end in a short read of 1696, and pieces of 40000 in one of
    // 20000. Pieces of 1000 divide the content evenly, so the end shows up only as a read of 0.
    for (const uint32_t piece : {1000u, 32768u, 40000u}) {
      OpenEntry* entry = EntryOpen(name);
      ASSERT_NE(entry, nullptr);
      Bytes collected;
      Bytes buffer(piece);
      // The limit keeps a reader that never returns 0 from looping forever. Full pieces of 1000
      // need 100 reads and one more that returns 0, well under 200.
      for (int reads = 0; reads < 200; ++reads) {
        const uint32_t got = EntryRead(entry, buffer.data(), piece);
        // Checked before the count, because a failed read also returns 0 and would otherwise look
        // like the normal end of the entry.
        ASSERT_EQ(ArchiveError, 0);
        if (got == 0) break;
        collected.insert(collected.end(), buffer.begin(), buffer.begin() + got);
      }
      EntryClose(entry);
      EXPECT_TRUE(collected == content) << name << " in pieces of " << piece;
    }
  }
}

TEST_F(ArchiveReaderTest, EmptyEntryNeedsNoRead) {
  Archive* archive = OpenZip("temp.dat", {Stored("empty", Bytes()), Deflated("also-empty", Bytes())});
  ASSERT_NE(archive, nullptr);
  ArchiveClose(archive);  // any read would now fail
  for (const char* name : {"empty", "also-empty"}) {
    // Written anew for each name, so the empty result must come from this extraction and not from
    // the one before.
    WriteFileBytes("out.bin", BytesOf("old"));
    EXPECT_EQ(Extract(name), Bytes()) << name;
    EXPECT_EQ(ArchiveError, 0) << name;
  }
}

TEST_F(ArchiveReaderTest, UnknownMethodGivesAFileOfTheSizeAndCode264) {
  std::vector<FixtureEntry> entries;
  for (const uint16_t method : {1, 12, 14, 99}) {
    // Built as a stored entry and then relabelled, so the sizes and data remain valid and the
    // method number is the only thing the reader can object to.
    FixtureEntry entry = Stored("method" + std::to_string(method), NoiseBytes(300, method));
    entry.method = method;
    entries.push_back(entry);
  }
  ASSERT_NE(OpenZip("temp.dat", entries), nullptr);
  for (const FixtureEntry& entry : entries) {
    EXPECT_EQ(Extract(entry.name), Bytes(300, 0)) << entry.name;  // unread bytes are written as zeros
    EXPECT_EQ(ArchiveError, ArchiveErrorBadMethod) << entry.name;
  }
}

// An archive cut at every position lists exactly the entries whose headers are whole.
TEST_F(ArchiveReaderTest, ArchiveCutAnywhereListsTheEntriesBeforeTheCut) {
  const std::vector<FixtureEntry> entries = {Stored("first.txt", BytesOf("first")),
                                             Deflated("second.txt", TextBytes(500)), Stored("third", Bytes())};
  const Bytes whole = ZipOf(entries);
  std::vector<size_t> headerEnds;
  size_t localEnd = 0;
  for (const FixtureEntry& entry : entries) {
    // A local header is 30 fixed bytes followed by the name; these entries have no extra field.
    // For "first.txt" that is 0 + 30 + 9 = 39, so a cut at 39 lists it and a cut at 38 does not.
    headerEnds.push_back(localEnd + 30 + entry.name.size());
    // Moves on to the offset where the next entry's header starts. After the last entry it marks
    // the end of the local entries.
    localEnd += LocalHeader(entry).size();
  }
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    // Without this, the archives of earlier cuts would pile up under the same file name.
    ArchiveForgetAll();
    WriteFileBytes("cut.zip", Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    const Archive* archive = ArchiveOpen("cut.zip");
    ASSERT_NE(archive, nullptr);
    const size_t expectedCount = std::count_if(headerEnds.begin(), headerEnds.end(), [&](size_t end) { return end <= cut; });
    // The listing ends without error only if the four signature bytes after the last entry are
    // whole, as they show that no further entry follows. A shorter file gives the error but still
    // yields an archive with the entries found so far.
    EXPECT_EQ(ArchiveError, cut >= localEnd + 4 ? 0 : ArchiveErrorBadHeader) << "cut at " << cut;
    EXPECT_EQ(ListedNames(archive).size(), expectedCount) << "cut at " << cut;
  }
}

TEST_F(ArchiveReaderTest, EntriesBeforeACutStayReadable) {
  const Bytes text = TextBytes(5000);
  Bytes zip = ZipOf({Stored("a", BytesOf("alpha")), Deflated("b", text), Stored("c", NoiseBytes(1000, 3))});
  zip.resize(zip.size() - 46 - 500);  // in the middle of c's data
  WriteFileBytes("temp.dat", zip);
  const Archive* archive = ArchiveOpen("temp.dat");
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(ArchiveError, ArchiveErrorBadHeader);
  // "c" is listed although its data is cut, because its header is whole and the listing depends on
  // headers.
  EXPECT_EQ(ListedNames(archive), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Extract("a"), BytesOf("alpha"));
  EXPECT_TRUE(Extract("b") == text);
  // Its stated size runs past the end of the archive: nothing is held or written.
  EXPECT_EQ(Extract("c"), Bytes());
  EXPECT_EQ(ArchiveError, ArchiveErrorNoMemory);
}

TEST_F(ArchiveReaderTest, DataDescriptorEntryEndsTheListing) {
  FixtureEntry streamed = Deflated("streamed.txt", TextBytes(3000));
  streamed.flags = 0x0008;  // sizes and CRC follow the data
  // The header is whole, so the entry is listed. With a stated size of 0 the next header is
  // expected right after the name, where the deflated data begins, so the listing stops there and
  // "after" is never reached.
  streamed.compressedSize = 0;
  streamed.uncompressedSize = 0;
  streamed.crc = 0;
  const Archive* archive = OpenZip("temp.dat", {Stored("before", BytesOf("kept")), streamed, Stored("after", BytesOf("lost"))});
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(ArchiveError, ArchiveErrorBadHeader);
  EXPECT_EQ(ListedNames(archive), (std::vector<std::string>{"before", "streamed.txt"}));
  EXPECT_EQ(Extract("before"), BytesOf("kept"));
  EXPECT_EQ(Extract("after"), Bytes());
}

TEST_F(ArchiveReaderTest, NameOrExtraFieldOver255BytesEndsTheListingWith260) {
  // 255 is the largest length accepted for either field and 256 the smallest refused. The good
  // entries come first so that they must survive the bad one.
  FixtureEntry longestName = Stored(std::string(255, 'n'), BytesOf("ok"));
  FixtureEntry longestExtra = Stored("extra", BytesOf("ok"));
  longestExtra.extra = Bytes(255, 0);
  FixtureEntry tooLongName = Stored(std::string(256, 'n'), BytesOf("no"));
  FixtureEntry tooLongExtra = Stored("extra2", BytesOf("no"));
  tooLongExtra.extra = Bytes(256, 0);
  for (const FixtureEntry& bad : {tooLongName, tooLongExtra}) {
    // Needed because the first archive wins: the one from the previous round would otherwise
    // answer the Extract calls below.
    ArchiveForgetAll();
    const Archive* archive = OpenZip("temp.dat", {longestName, longestExtra, bad, Stored("later", BytesOf("x"))});
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ArchiveError, ArchiveErrorNameTooLong);
    EXPECT_EQ(ListedNames(archive).size(), 2u);
    EXPECT_EQ(Extract("extra"), BytesOf("ok"));
    // The capital letters show that case is ignored over the full 255 characters.
    EXPECT_EQ(Extract(std::string(255, 'N')), BytesOf("ok"));
  }
}

TEST_F(ArchiveReaderTest, OtherSignaturesEndTheListingWith259) {
  // In turn an empty file, a zip end record, another archive format, and a local signature whose
  // fourth byte is 0 instead of 4.
  for (const Bytes& start : {Bytes(), BytesOf("PK\x05\x06"), BytesOf("Rar!"), BytesOf("PK\x03")}) {
    ArchiveForgetAll();
    Bytes file = start;
    // The 60 zeros leave room for a complete 30-byte header, so these files fail on their
    // signature and not on their length.
    file.resize(start.size() + 60, 0);
    WriteFileBytes("temp.dat", start.empty() ? Bytes() : file);
    const Archive* archive = ArchiveOpen("temp.dat");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ArchiveError, ArchiveErrorBadHeader);
    EXPECT_EQ(archive->firstEntry, nullptr);
  }
}

TEST_F(ArchiveReaderTest, MissingArchiveFileIsNotRegistered) {
  EXPECT_EQ(ArchiveOpen("absent.dat"), nullptr);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotFound);
  // A failed open must leave nothing behind that gets in the way of the next archive.
  ASSERT_NE(OpenZip("temp.dat", {Stored("a", BytesOf("alpha"))}), nullptr);
  EXPECT_EQ(Extract("a"), BytesOf("alpha"));
}

TEST_F(ArchiveReaderTest, ClosedArchiveKeepsItsNamesButNotItsStoredData) {
  Archive* archive = OpenZip("temp.dat", {Stored("a", BytesOf("alpha"))});
  ASSERT_NE(archive, nullptr);
  ArchiveClose(archive);
  EXPECT_EQ(ArchiveError, 0);
  ArchiveClose(archive);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotOpen);
  OpenEntry* entry = EntryOpen("A");
  ASSERT_NE(entry, nullptr);
  // The size comes from the listing made at opening, so it is known even though the data can no
  // longer be read.
  EXPECT_EQ(EntrySize(entry), 5u);
  char buffer[5];
  EXPECT_EQ(EntryRead(entry, buffer, 5), 0u);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotOpen);
  EntryClose(entry);
  // The output still gets the entry's five bytes, as zeros, and ArchiveError alone tells that they
  // are not the content.
  EXPECT_EQ(Extract("a"), Bytes(5, 0));
  EXPECT_EQ(ArchiveError, ArchiveErrorNotOpen);
}

TEST_F(ArchiveReaderTest, EntriesThatAreNotOpenGive103) {
  ASSERT_NE(OpenZip("temp.dat", {Stored("a", BytesOf("alpha"))}), nullptr);
  char buffer[8];
  EXPECT_EQ(EntryRead(nullptr, buffer, 8), 0u);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotOpen);
  EXPECT_EQ(EntryRead(nullptr, buffer, 0), 0u);  // a count of 0 returns before any check
  EXPECT_EQ(ArchiveError, 0);
  OpenEntry* entry = EntryOpen("a");
  ASSERT_NE(entry, nullptr);
  EntryClose(entry);
  EXPECT_EQ(ArchiveError, 0);
  // The closed handle is passed on purpose: the reader must recognise it as no longer open and
  // report that for reading and for closing alike.
  EXPECT_EQ(EntryRead(entry, buffer, 8), 0u);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotOpen);
  EntryClose(entry);
  EXPECT_EQ(ArchiveError, ArchiveErrorNotOpen);
  EXPECT_EQ(EntrySize(entry), 0u);
}

TEST_F(ArchiveReaderTest, BrokenDeflatedDataReportsTheDecodersResult) {
  FixtureEntry invalid = Deflated("invalid", TextBytes(1000));
  // The lowest bit of 0x07 marks the last block and the next two, both set, give block type 3,
  // which deflate reserves as invalid.
  invalid.data = {0x07, 0, 0, 0};  // block type 3
  // Must match the replaced data, or the header of "cut" would not be found behind it. The
  // uncompressed size stays 1000, which is why 1000 zeros are expected.
  invalid.compressedSize = 4;
  FixtureEntry cut = Deflated("cut", TextBytes(100000));
  Bytes zip = ZipOf({invalid, cut});
  zip.resize(zip.size() - 46 - cut.data.size() / 2);
  WriteFileBytes("temp.dat", zip);
  ASSERT_NE(ArchiveOpen("temp.dat"), nullptr);
  EXPECT_EQ(Extract("invalid"), Bytes(1000, 0));
  EXPECT_EQ(ArchiveError, -3);
  // The output has the full stated size although the data ends halfway. The stored entry cut in
  // EntriesBeforeACutStayReadable gives an empty file instead.
  EXPECT_EQ(Extract("cut").size(), 100000u);
  EXPECT_EQ(ArchiveError, -2);
}

using ArchiveReaderDeathTest = ArchiveReaderTest;

TEST_F(ArchiveReaderDeathTest, ClosedArchiveEndsTheProgramWhenADeflatedEntryIsRead) {
  Archive* archive = OpenZip("temp.dat", {Deflated("d", TextBytes(1000))});
  ASSERT_NE(archive, nullptr);
  ArchiveClose(archive);
  // Reading a deflated entry from a closed archive exits with code 2, where a stored one reports
  // ArchiveErrorNotOpen. EXPECT_EXIT runs the call in a child process, so the test itself goes on.
  EXPECT_EXIT(Extract("d"), testing::ExitedWithCode(2), "\"temp.dat\": .*the archive is closed");
}

TEST_F(ArchiveReaderDeathTest, FailingToWriteTheOutputEndsTheProgram) {
  ASSERT_NE(OpenZip("temp.dat", {Stored("a", BytesOf("alpha"))}), nullptr);
  // A folder cannot be opened as a file for writing, which makes the output fail without depending
  // on file permissions.
  std::filesystem::create_directory("blocked");
  EXPECT_EXIT(ArchiveExtract("a", "blocked"), testing::ExitedWithCode(2), "cannot open \"blocked\" for writing");
  std::filesystem::remove("blocked");
}
