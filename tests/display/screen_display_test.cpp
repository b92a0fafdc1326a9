// The screen backend on a real X server: a window of the desktop's size, the
// granted depth as the texture's format, and the picture scaled to 4:3 with black
// borders. Without a display, the screen backend refuses to run invisibly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/frame_buffer.h"
#include "display/display_support.h"
#include "support/user_texts.h"
#include "display/x_server.h"

namespace {
using namespace displaytest;

constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;

// Quarters of the frame: red, green / blue, white.
void DrawQuarters() {
  for (int y = 0; y < FrameHeight; ++y) {
    for (int x = 0; x < FrameWidth; ++x) {
      const bool right = x >= FrameWidth / 2, bottom = y >= FrameHeight / 2;
      FrameBuffer[y * FrameWidth + x] = bottom ? (right ? White : Blue) : (right ? Green : Red);
    }
  }
}

// Each channel of a 15- or 16-bit surface comes back within its precision.
bool Near(uint32_t got, uint32_t want) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(a - b) > 8) return false;
  }
  return true;
}

struct ScreenCase {
  uint8_t depth;
  const char* log;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << int(c.depth) << " bits"; }

class ScreenDisplay : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenDisplay, ShowsTheFrameScaledToFourByThreeWithBlackBorders) {
  StartFromAClosedDisplay();
  XServer server("1024x600x24");
  if (!server.running()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  DisplayClosedAtEnd closer;
  DisplaySettings settings;
  settings.depth = GetParam().depth;
  SetDisplaySettings(settings);
  SetMessageBoxOutput(MessageBoxOutput::StandardError);
  WindowHandle window = nullptr;
  OpenDisplay(320, 200, &window);
  EXPECT_EQ(DisplayDepth, GetParam().depth);
  EXPECT_EQ(DebugLogText(), GetParam().log);
  DrawQuarters();
  PresentFrame(FrameBuffer, window);
  EXPECT_EQ(LastPresentedFrame().count, 0u);

  static uint32_t screen[1024 * 600];
  int width = 0, height = 0;
  ASSERT_TRUE(ReadScreen(screen, 1024 * 600, &width, &height));
  // Full screen at the desktop's size; 320 x 240 shapes scaled 2.5 times, centred.
  ASSERT_EQ(width, 1024);
  ASSERT_EQ(height, 600);
  auto at = [&](int x, int y) { return screen[y * width + x] & 0xFFFFFF; };
  for (int y = 0; y < 600; y += 25) {
    EXPECT_EQ(at(0, y), 0u);
    EXPECT_EQ(at(111, y), 0u);
    EXPECT_EQ(at(912, y), 0u);
    EXPECT_EQ(at(1023, y), 0u);
  }
  EXPECT_TRUE(Near(at(112, 0), Red));
  EXPECT_TRUE(Near(at(511, 299), Red));
  EXPECT_TRUE(Near(at(512, 0), Green));
  EXPECT_TRUE(Near(at(911, 299), Green));
  EXPECT_TRUE(Near(at(112, 300), Blue));
  EXPECT_TRUE(Near(at(511, 599), Blue));
  EXPECT_TRUE(Near(at(512, 300), White));
  EXPECT_TRUE(Near(at(911, 599), White));
}

INSTANTIATE_TEST_SUITE_P(
    ForcedDepths, ScreenDisplay,
    testing::Values(ScreenCase{32, ""}, ScreenCase{24, ""},
                    ScreenCase{16, "red mask 63488\r\ngreen mask 2016\r\nblue mask 31\r\n"},
                    ScreenCase{15, "red mask 31744\r\ngreen mask 992\r\nblue mask 31\r\n"}));

TEST(ScreenDisplay, AWindowedShowScalesToItsWindow) {
  StartFromAClosedDisplay();
  XServer server("1024x768x24");
  if (!server.running()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  DisplayClosedAtEnd closer;
  DisplaySettings settings;
  settings.windowed = true;
  SetDisplaySettings(settings);
  SetMessageBoxOutput(MessageBoxOutput::StandardError);
  WindowHandle window = nullptr;
  OpenDisplay(320, 200, &window);
  EXPECT_EQ(DisplayDepth, 32);
  DrawQuarters();
  PresentFrame(FrameBuffer, window);
  static uint32_t screen[1024 * 768];
  int width = 0, height = 0;
  ASSERT_TRUE(ReadScreen(screen, 1024 * 768, &width, &height));
  // Twice 320 x 240 is the largest whole multiple within nine tenths of 1024 x 768.
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  EXPECT_EQ(screen[0] & 0xFFFFFF, Red);
  EXPECT_EQ(screen[479 * 640 + 639] & 0xFFFFFF, White);
}

TEST(ScreenDisplay, RefusesToRunInvisiblyWithoutADisplay) {
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StartFromAClosedDisplay();
        SetMessageBoxOutput(MessageBoxOutput::StandardError);
        WindowHandle window = nullptr;
        OpenDisplay(320, 200, &window);
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), usertext::OnlyErrorLine(usertext::WindowFailed));
}

}  // namespace
