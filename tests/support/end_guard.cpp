/*
 * Chooses the hook that runs when the program ends: none in a death test's child, elsewhere one
 * that names the running test and exits with a failing status.
 */
#include "support/end_guard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/program_end.h"

namespace testsupport {
namespace {
bool InDeathTestChild() {
  return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

[[noreturn]] void FailOnUnexpectedEnd(int status) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::fprintf(stderr, "%s%s%s ended the program with status %d where no test expects it\n",
               test != nullptr ? test->test_suite_name() : "the test program", test != nullptr ? "." : "",
               test != nullptr ? test->name() : "", status);
  // _Exit need not flush open streams, so this comes first. Status 0 becomes 1; others pass
  // through.
  std::fflush(nullptr);
  std::_Exit(status == 0 ? 1 : status);
}
}  // namespace

void InstallEndGuard() { SetProgramEndHook(InDeathTestChild() ? nullptr : FailOnUnexpectedEnd); }

}  // namespace testsupport
