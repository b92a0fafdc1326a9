// What a desktop sees of the show's window, and what becomes of the show when the
// display goes away: read back from a private X server as a window manager would.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/frame_buffer.h"
#include "display/display_support.h"
#include "support/user_texts.h"
#include "display/window_messages.h"
#include "display/window_record.h"
#include "display/x_server.h"

// Xlib's macros (None among them) after our own names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::string LostThenLockFailed() {
  std::string pattern = "the connection to the display :[0-9]+ was lost\n";
  pattern += usertext::Literal(usertext::ErrorLine(usertext::LockFailed));
  pattern += "$";
  return pattern;
}
using namespace displaytest;

// Two by two pixels, red, green, blue, alpha each: opaque red, half-transparent green,
// opaque blue, fully transparent white.
const uint8_t Icon[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 255, 255, 0};

TEST(WindowIdentity, TitleClassAndIconAsTheDesktopReadsThem) {
  StartFromAClosedDisplay();
  XServer server("640x480x24");
  if (!server.running()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  DisplayClosedAtEnd closer;
  unsetenv("SDL_VIDEO_X11_WMCLASS");
  DisplaySettings settings;
  settings.windowed = true;
  settings.windowClass = "org.example.Test";
  settings.iconRgba = Icon;
  settings.iconSize = 2;
  SetDisplaySettings(settings);
  SetMessageBoxOutput(MessageBoxOutput::StandardError);
  WindowHandle window = nullptr;
  OpenDisplay(320, 200, &window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(DemoWindow.sdlWindow, &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window x11 = info.info.x11.window;

  char* name = nullptr;
  ASSERT_NE(XFetchName(display, x11, &name), 0);
  EXPECT_STREQ(name, "Vesper");
  XFree(name);

  XClassHint hint{};
  ASSERT_NE(XGetClassHint(display, x11, &hint), 0);
  EXPECT_STREQ(hint.res_class, "org.example.Test");
  XFree(hint.res_name);
  XFree(hint.res_class);

  // _NET_WM_ICON: width, height, then one ARGB value a pixel (in longs, as Xlib hands them).
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, x11, XInternAtom(display, "_NET_WM_ICON", False), 0, 64, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  ASSERT_EQ(count, 6u);
  EXPECT_EQ(values[0], 2u);
  EXPECT_EQ(values[1], 2u);
  EXPECT_EQ(values[2] & 0xFFFFFFFF, 0xFFFF0000u);
  EXPECT_EQ(values[3] & 0xFFFFFFFF, 0x8000FF00u);
  EXPECT_EQ(values[4] & 0xFFFFFFFF, 0xFF0000FFu);
  EXPECT_EQ((values[5] >> 24) & 0xFF, 0u);
  XFree(data);
  XCloseDisplay(display);
}

// The X server killed while the show presents: the end of a lost surface, through the
// program's end (status 0, the message on standard error where no box can show),
// never Xlib's own exit.
TEST(DisplayGone, EndsAsALostSurfaceWithStatusZero) {
  StartFromAClosedDisplay();
  XServer server("640x480x24");
  if (!server.running()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  EXPECT_EXIT(
      {
        DisplaySettings settings;
        settings.windowed = true;
        SetDisplaySettings(settings);
        SetMessageBoxOutput(MessageBoxOutput::Automatic);
        SetProgramEndHook(nullptr);
        WindowHandle window = nullptr;
        OpenDisplay(320, 200, &window);
        FillFrame(0);
        PresentFrame(FrameBuffer, window);
        server.Kill();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
          PresentFrame(FrameBuffer, window);
          while (PeekWindowMessage()) {
            WindowMessage message;
            if (GetWindowMessage(&message) <= 0) break;
            DispatchWindowMessage(&message);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::fprintf(stderr, "went on\n");
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), LostThenLockFailed());
}

}  // namespace
