// Message boxes where there is no display: the caption and text on standard error.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/display_support.h"
#include "support/user_texts.h"
#include "display/x_server.h"

namespace {
using namespace displaytest;

TEST(MessageBox, WithoutADisplayWritesCaptionAndTextToStandardError) {
  StartFromAClosedDisplay();
  // The destructor puts both variables back even when an ASSERT below returns early, so the hidden
  // display does not carry over into later tests.
  DisplayEnvironmentKept environment;
  ASSERT_EQ(unsetenv("DISPLAY"), 0);
  ASSERT_EQ(unsetenv("WAYLAND_DISPLAY"), 0);
  testing::internal::CaptureStderr();
  ShowMessageBox(nullptr, usertext::NoSoundOutput, nullptr, MessageIcon::None);
  ShowMessageBox(nullptr, "Hidden file extracted.", "Found it", MessageIcon::Information);
  // A null caption gives the ErrorLine form, while a given caption stands in brackets before the
  // text. Comparing the whole capture also fixes the order of the two messages and rules out
  // anything else.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            usertext::ErrorLine(usertext::NoSoundOutput) + "[Found it] Hidden file extracted.\n");
}

TEST(MessageBox, AHeadlessDisplayNeverOpensABoxEvenWhereAScreenExists) {
  StartFromAClosedDisplay();
  DisplayClosedAtEnd closer;
  DisplayEnvironmentKept environment;
  // A display named in the environment that nobody answers: a box would fail or hang.
  ASSERT_EQ(setenv("DISPLAY", ":99999", 1), 0);
  DisplaySettings settings;
  settings.backend = DisplayBackend::Headless;
  // The backend has to be chosen before OpenDisplay, which would otherwise open with other
  // settings.
  SetDisplaySettings(settings);
  WindowHandle window = nullptr;
  OpenDisplay(320, 200, &window);
  testing::internal::CaptureStderr();
  ShowMessageBox(window, usertext::LockFailed, nullptr, MessageIcon::None);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), usertext::ErrorLine(usertext::LockFailed));
}

TEST(FailPlatform, ShowsTheTextThenEndsWithStatusZero) {
  // The block runs in a child process, so neither the unset variables nor the program's end touch
  // this one. If FailPlatform returned, the expectation would fail.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        FailPlatform(nullptr, usertext::ShowFailed);
      },
      testing::ExitedWithCode(0), usertext::OnlyErrorLine(usertext::ShowFailed));
}

}  // namespace
