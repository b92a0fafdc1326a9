// The program's one end: its steps (the sound's threads stopped, for one) run before
// anything else of the end, the latest added first, each once.
#include <gtest/gtest.h>

#include <string>

#include "base/program_end.h"
#include "support/program_ended.h"

namespace {
std::string Ran;
void First() { Ran += "first "; }
void Second() { Ran += "second "; }
void Hook(int status) {
  Ran += "hook ";
  testsupport::ThrowProgramEnded(status);
}

// Ends the program with status 3 and writes the steps that ran and the status the end
// reached, for the death test to read.
[[noreturn]] void EndWithStatus3AndSayWhatRan() {
  SetProgramEndHook(Hook);
  try {
    EndProgram(3);
  } catch (const testsupport::ProgramEnded& ended) {
    std::fprintf(stderr, "%s| %d\n", Ran.c_str(), ended.status);
  }
  std::_Exit(0);
}

TEST(ProgramEnd, RunsItsStepsLatestFirstThenTheHook) {
  EXPECT_EXIT(
      {
        AtProgramEnd(First);
        AtProgramEnd(Second);
        AtProgramEnd(First);  // once only
        EndWithStatus3AndSayWhatRan();
      },
      testing::ExitedWithCode(0), "^second first hook \\| 3\n$");
}

void EndsAgain() {
  Ran += "again ";
  EndProgram(4);
}

// A step that ends the program itself (a failure while stopping) neither runs again nor
// keeps the earlier steps from running; the end that counts is the one it started.
TEST(ProgramEnd, AStepThatEndsTheProgramAgainLeavesTheOtherStepsToRun) {
  EXPECT_EXIT(
      {
        AtProgramEnd(First);
        AtProgramEnd(EndsAgain);
        AtProgramEnd(Second);
        EndWithStatus3AndSayWhatRan();
      },
      testing::ExitedWithCode(0), "^second again first hook \\| 4\n$");
}

}  // namespace
