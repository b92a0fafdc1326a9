// A test program with cases that end the program where no test expects it, run by
// end_guard_test.cpp to show that such a case fails the test program instead of
// passing with the rest of its assertions never run. Built with the same main as
// every test program, and never registered with CTest itself.
#include <gtest/gtest.h>

#include <cstdio>

#include "base/program_end.h"
#include "support/end_guard.h"

namespace {

struct Ended {
  int status;
};

[[noreturn]] void ThrowEnded(int status) { throw Ended{status}; }

TEST(Probe, EndsHalfwayWithStatusZero) {
  EXPECT_EQ(1 + 1, 2);
  EndProgram(0);
  std::printf("after the end\n");
}

TEST(Probe, EndsHalfwayWithStatusTwo) {
  EndProgram(2);
  std::printf("after the end\n");
}

TEST(Probe, ExpectsTheEndInADeathTest) {
  EXPECT_EXIT(EndProgram(0), testing::ExitedWithCode(0), "");
  std::printf("after the death test\n");
}

// A case that hooks the end itself, then puts the guard back as the fixtures do.
TEST(Probe, CatchesTheEndItselfThenRestoresTheGuard) {
  SetProgramEndHook(ThrowEnded);
  int status = -1;
  try {
    EndProgram(0);
  } catch (const Ended& ended) {
    status = ended.status;
  }
  testsupport::InstallEndGuard();
  EXPECT_EQ(status, 0);
  std::printf("after the caught end\n");
}

// Leaves its own hook behind: the next case must still be guarded.
TEST(Probe, LeavesItsHookBehind) { SetProgramEndHook(ThrowEnded); }

TEST(Probe, EndsAfterACaseThatLeftItsHook) {
  EndProgram(0);
  std::printf("after the end\n");
}

}  // namespace
