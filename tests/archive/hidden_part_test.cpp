/*
 * Runs a small probe program with various arguments and checks that one secret word makes it write
 * "hidden.rar" and end, while other arguments let it continue. Each run is judged by its exit
 * code, its printed text and the file it leaves in the working directory. Further tests compare
 * the data built into the program with the reference archive, read that archive with bsdtar, and
 * search the executable for readable traces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "archive/hidden_data.h"
#include "support/scratch_dir.h"

using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;

namespace {

const std::string Word = VESPER_TEST_HIDDEN_WORD;

// Runs the stand-in for the show's start with these arguments, without a display.
int RunProbe(const std::vector<std::string>& arguments, std::string* output) {
  // Removing both display variables and choosing SDL's dummy driver keeps windows from opening, so
  // the message texts can be looked for in the output.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy '" VESPER_TEST_HIDDEN_PROBE "'";
  // The quotes keep an empty argument as an argument of its own. An argument must not contain a
  // single quote itself.
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  return RunCommand(command + " 2>&1", output);
}

std::vector<uint8_t> ExpectedFile() { return ReadFileBytes(VESPER_TEST_HIDDEN_RAR); }

std::string Transformed(std::string text, int (*change)(int)) {
  std::transform(text.begin(), text.end(), text.begin(), [&](char c) { return static_cast<char>(change(c)); });
  return text;
}

}  // namespace

TEST(HiddenPartTest, ArgumentsWithoutTheWordLetTheShowGoOn) {
  // Near misses: the word with a letter added at either end, with its last letter missing, and
  // behind dashes. The comparison must therefore cover the whole argument.
  std::vector<std::vector<std::string>> cases = {
      {},
      {"hello"},
      {Word + "x"},
      {Word.substr(0, Word.size() - 1)},
      {"x" + Word},
      {"", "--" + Word},
  };
  for (const std::string& variant : {Transformed(Word, ::tolower), Transformed(Word, ::toupper)}) {
    // If the word were all lower or all upper case, one variant would equal it and rightly trigger
    // the hidden part, so that variant is left out.
    if (variant != Word) cases.push_back({variant});
  }
  for (const auto& arguments : cases) {
    std::string output;
    EXPECT_EQ(RunProbe(arguments, &output), 0);
    EXPECT_NE(output.find("the show goes on"), std::string::npos) << output;
    EXPECT_FALSE(FileExists("hidden.rar"));
  }
}

TEST(HiddenPartTest, TheWordAsAnyArgumentWritesTheFileAndEnds) {
  // The word counts at any position. The last case repeats the first, so the file is also written
  // over one from an earlier run.
  const std::vector<std::vector<std::string>> cases = {{Word}, {"first", Word}, {"a", "b", Word, "c"}, {Word}};
  // An older, longer file of that name is replaced.
  testsupport::WriteFileBytes("hidden.rar", std::vector<uint8_t>(6000, 1));
  for (const auto& arguments : cases) {
    std::string output;
    EXPECT_EQ(RunProbe(arguments, &output), 0);
    EXPECT_EQ(output.find("the show goes on"), std::string::npos) << output;
    EXPECT_NE(output.find("Hidden file extracted."), std::string::npos) << output;
    EXPECT_NE(output.find("Yaay, you found the hidden part."), std::string::npos) << output;
    const std::vector<uint8_t> written = ReadFileBytes("hidden.rar");
    // The older file has 6000 bytes, so a file that was overwritten but not shortened would fail
    // here.
    EXPECT_EQ(written.size(), 4907u);
    EXPECT_TRUE(written == ExpectedFile());
  }
}

TEST(HiddenPartTest, HiddenFileIsARarArchiveThatStandardToolsRead) {
  std::string listing;
  ASSERT_EQ(RunCommand("bsdtar -tvf '" VESPER_TEST_HIDDEN_RAR "' 2>&1", &listing), 0) << listing;
  EXPECT_NE(listing.find("greetings.txt"), std::string::npos) << listing;
  EXPECT_NE(listing.find("evening-star.tga"), std::string::npos) << listing;
  std::string output;
  // bsdtar checks the header and content CRCs while extracting.
  ASSERT_EQ(RunCommand("bsdtar -xf '" VESPER_TEST_HIDDEN_RAR "' 2>&1", &output), 0) << output;
  const std::vector<uint8_t> text = ReadFileBytes("greetings.txt");
  EXPECT_NE(std::string(text.begin(), text.end()).find("You found the hidden part."), std::string::npos);
  const std::vector<uint8_t> picture = ReadFileBytes("evening-star.tga");
  // An 18-byte header plus 36 by 36 pixels of 3 bytes gives 3906, so nothing may follow the pixel
  // data.
  ASSERT_EQ(picture.size(), 18u + 36 * 36 * 3);
  EXPECT_EQ(picture[2], 2);    // uncompressed true colour
  EXPECT_EQ(picture[16], 24);  // bits per pixel
}

TEST(HiddenPartTest, StoredDataHoldsTheWordRaisedByOneAndTheFileUnderItsKey) {
  ASSERT_EQ(Word.size(), HiddenWordLength);
  for (uint32_t i = 0; i < HiddenWordLength; ++i) {
    // Each character is stored one code higher, so an "A" would be held as "B". The failure
    // message counts characters from 1.
    EXPECT_EQ(HiddenStoredText[HiddenWordStart + i], Word[i] + 1) << "character " << HiddenWordStart + i + 1;
  }
  std::vector<uint8_t> decoded(HiddenFileBytes, HiddenFileBytes + HiddenFileSize);
  // Applying the same one-byte XOR again restores the original, so this loop decodes the stored
  // file.
  for (uint8_t& byte : decoded) byte ^= HiddenFileKey;
  EXPECT_TRUE(decoded == ExpectedFile());
}

TEST(HiddenPartTest, NeitherTheWordNorTheFileShowsAsTextInTheExecutable) {
  std::string text;
  // Runs of four printable characters are the shortest listed, which is just enough for "Rar!" to
  // show up.
  ASSERT_EQ(RunCommand("strings -a -n 4 '" VESPER_TEST_HIDDEN_PROBE "'", &text), 0);
  // Guards the checks below, which would all pass on an empty listing.
  ASSERT_NE(text.find("Hidden file extracted."), std::string::npos) << "strings found nothing at all";
  // Looks for each run of 10 characters within the word, so a partial trace is caught too. A word
  // of 12 characters would be tested from positions 0, 1 and 2.
  for (size_t start = 0; start + 10 <= Word.size(); ++start) {
    EXPECT_EQ(text.find(Word.substr(start, 10)), std::string::npos) << Word.substr(start, 10);
  }
  for (const char* fileText : {"greetings.txt", "evening-star", "You found", "Rar!"}) {
    EXPECT_EQ(text.find(fileText), std::string::npos) << fileText;
  }
}

TEST(HiddenPartTest, UnwritableHiddenFileEndsWithTheIoError) {
  std::filesystem::create_directory("hidden.rar");
  std::string output;
  EXPECT_EQ(RunProbe({Word}, &output), 2);
  EXPECT_NE(output.find("cannot open \"hidden.rar\" for writing"), std::string::npos) << output;
  // The success message must come after the write, so it may not appear when opening the file
  // fails.
  EXPECT_EQ(output.find("Hidden file extracted."), std::string::npos) << output;
  std::filesystem::remove("hidden.rar");
}
