// The window's messages under a real SDL window (on SDL's offscreen driver): Escape,
// other keys, the window manager's close, and the order in which the queue drains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_support.h"
#include "display/window_messages.h"

namespace {
using namespace displaytest;

// Drains the queue as the program's pump does, noting every message; true on the quit message.
bool Drain(std::vector<uint32_t>* seen) {
  WindowMessage message;
  while (PeekWindowMessage()) {
    if (GetWindowMessage(&message) == 0) {
      seen->push_back(MessageQuit);
      return true;
    }
    seen->push_back(message.message);
    TranslateWindowMessage(&message);
    DispatchWindowMessage(&message);
  }
  return false;
}

class WindowMessages : public testing::Test {
 protected:
  void SetUp() override {
    UseBackend(DisplayBackend::Headless);
    OpenDisplay(320, 200, &window);
    ASSERT_TRUE(IsWindowAlive(window));
  }
  WindowHandle window = nullptr;
};

TEST_F(WindowMessages, EscapeSetsTheFlagAndClosesTheWindowIntoTheQuitMessage) {
  ASSERT_TRUE(InjectKeyPress(KeyEscape));
  std::vector<uint32_t> seen;
  EXPECT_TRUE(Drain(&seen));
  EXPECT_EQ(seen, (std::vector<uint32_t>{MessageKeyDown, MessageClose, MessageQuit}));
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_FALSE(IsWindowAlive(window));
}

TEST_F(WindowMessages, OtherKeysChangeNothing) {
  for (uintptr_t key : {KeySpace, uintptr_t{'A'}, uintptr_t{'7'}, KeyReturn, KeyOther}) {
    ASSERT_TRUE(InjectKeyPress(key));
  }
  std::vector<uint32_t> seen;
  EXPECT_FALSE(Drain(&seen));
  EXPECT_EQ(seen, std::vector<uint32_t>(5, MessageKeyDown));
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_TRUE(IsWindowAlive(window));
  EXPECT_FALSE(PeekWindowMessage());
}

TEST_F(WindowMessages, TheWindowManagersCloseEndsTheSameWayWithoutTheFlag) {
  ASSERT_TRUE(InjectWindowClose());
  std::vector<uint32_t> seen;
  EXPECT_TRUE(Drain(&seen));
  EXPECT_EQ(seen, (std::vector<uint32_t>{MessageClose, MessageQuit}));
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_FALSE(IsWindowAlive(window));
}

TEST_F(WindowMessages, TheQuitMessageComesAfterEverythingAlreadyQueued) {
  ASSERT_TRUE(PostWindowMessage(window, MessageKeyDown, KeySpace, 0));
  ASSERT_TRUE(PostWindowMessage(window, MessageKeyDown, KeyEscape, 0));
  ASSERT_TRUE(PostWindowMessage(window, MessageKeyDown, KeySpace, 0));
  std::vector<uint32_t> seen;
  EXPECT_TRUE(Drain(&seen));
  // The close posted by Escape queues behind the space already waiting.
  EXPECT_EQ(seen, (std::vector<uint32_t>{MessageKeyDown, MessageKeyDown, MessageKeyDown, MessageClose, MessageQuit}));
  // The SDL window is gone, and a key left for the destroyed window reaches nobody.
  EXPECT_FALSE(InjectKeyPress(KeyEscape));
  ASSERT_TRUE(PostWindowMessage(window, MessageKeyDown, KeyEscape, 0));
  seen.clear();
  EXPECT_FALSE(Drain(&seen));
  EXPECT_EQ(seen, std::vector<uint32_t>{MessageKeyDown});
}

TEST(WindowMessagesWithoutSdl, AThreadWithNothingQueuedSaysSo) {
  StartFromAClosedDisplay();
  WindowMessage message{};
  EXPECT_FALSE(PeekWindowMessage());
  EXPECT_EQ(GetWindowMessage(&message), -1);
}

}  // namespace
