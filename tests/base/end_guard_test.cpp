// The end guard every test program runs under: a case that ends the program where
// no test expects it fails the test program with its name, whatever status it
// ended with, and never passes with its remaining assertions unrun. Death tests
// and cases that catch the end themselves are left alone.
#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"

namespace {

struct ProbeRun {
  int status;
  std::string output;  // standard output and error together
};

ProbeRun RunProbe(const std::string& filter) {
  ProbeRun run{-1, ""};
  run.status = testsupport::RunCommand(std::string(VESPER_TEST_END_GUARD_PROBE) + " --gtest_filter='" + filter +
                                           "' 2>&1",
                                       &run.output);
  return run;
}

struct UnexpectedEnd {
  const char* filter;
  int status;
  const char* culprit;
};

void PrintTo(const UnexpectedEnd& c, std::ostream* out) { *out << c.filter; }

class EndGuard : public testing::TestWithParam<UnexpectedEnd> {};

TEST_P(EndGuard, AnUnexpectedEndFailsTheTestProgram) {
  const ProbeRun run = RunProbe(GetParam().filter);
  EXPECT_EQ(run.status, GetParam().status) << run.output;
  EXPECT_NE(run.output.find(std::string(GetParam().culprit) + " ended the program with status"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("after the end"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("PASSED"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndGuard,
    testing::Values(UnexpectedEnd{"Probe.EndsHalfwayWithStatusZero", 1, "Probe.EndsHalfwayWithStatusZero"},
                    UnexpectedEnd{"Probe.EndsHalfwayWithStatusTwo", 2, "Probe.EndsHalfwayWithStatusTwo"},
                    // The guard is back for the next case even where a case left its own hook.
                    UnexpectedEnd{"Probe.LeavesItsHookBehind:Probe.EndsAfterACaseThatLeftItsHook", 1,
                                  "Probe.EndsAfterACaseThatLeftItsHook"}));

TEST(EndGuard, LeavesDeathTestsAndCaughtEndsAlone) {
  const ProbeRun run = RunProbe("Probe.ExpectsTheEndInADeathTest:Probe.CatchesTheEndItselfThenRestoresTheGuard");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("after the death test"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("after the caught end"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 2 tests."), std::string::npos) << run.output;
}

}  // namespace
