#include <gtest/gtest.h>

#include "support/end_guard.h"

namespace testsupport {
void EnterScratchDir();
void LeaveScratchDir();
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Death tests fork; "threadsafe" re-runs the binary so each child starts clean.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::InstallEndGuard();
  testsupport::EnterScratchDir();
  const int result = RUN_ALL_TESTS();
  testsupport::LeaveScratchDir();
  return result;
}
