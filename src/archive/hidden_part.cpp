/*
 * Keeps the process arguments from start-up in two file-level variables, which CheckHiddenPart
 * later searches for the word. The capture must have run first: until then the count is 0 and no
 * argument matches. On a match the embedded file is decoded on the stack, written out and the
 * program ends.
 */
#include "archive/hidden_part.h"

#include <cstdlib>
#include <cstring>

#include "base/file_io.h"
#include "archive/hidden_data.h"
#include "base/message.h"
#include "base/program_end.h"

namespace {

int CommandLineCount = 0;
char** CommandLineArguments = nullptr;

// glibc hands every initialiser in .init_array the process arguments, so the check
// needs nothing from main().
void CaptureCommandLine(int argc, char** argv, char**) {
  CommandLineCount = argc;
  CommandLineArguments = argv;
}
// Nothing refers to this pointer by name, so without gnu::used the compiler could drop it and the
// arguments would never be captured.
[[gnu::used, gnu::section(".init_array")]] void (*const CaptureCommandLineEntry)(int, char**, char**) =
    CaptureCommandLine;

bool AnyArgumentIs(const char* word) {
  // Argument 0 is by convention the program's name, so the search starts at 1.
  for (int i = 1; i < CommandLineCount; ++i) {
    if (CommandLineArguments[i] != nullptr && std::strcmp(CommandLineArguments[i], word) == 0) return true;
  }
  return false;
}

}  // namespace

void CheckHiddenPart() {
  char word[HiddenWordLength + 1];
  for (uint32_t i = 0; i < HiddenWordLength; ++i) {
    word[i] = static_cast<char>(HiddenStoredText[HiddenWordStart + i] - 1);
  }
  word[HiddenWordLength] = '\0';
  const bool found = AnyArgumentIs(word);
  if (!found) return;

  uint8_t file[HiddenFileSize];
  for (uint32_t i = 0; i < HiddenFileSize; ++i) file[i] = HiddenFileBytes[i] ^ HiddenFileKey;
  WriteWholeFileOrFail("hidden.rar", file, HiddenFileSize);
  ShowMessage(nullptr, "Hidden file extracted.", "Yaay, you found the hidden part.", MessageIcon::Information);
  EndProgram(0);
}
