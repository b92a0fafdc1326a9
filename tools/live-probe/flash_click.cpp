#include "flash_click.h"

#include <X11/Xlib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "base/timing.h"

namespace {
constexpr uint32_t Rate = 44100;
constexpr uint32_t BlockFrames = 256;
constexpr uint32_t ClickEvery = Rate / 2;
constexpr int64_t FlashNanos = 100000000;

std::atomic<int64_t> NextFlash{0};
std::atomic<bool> Done{false};

void SleepUntil(int64_t nanos) {
  const timespec until{static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// Paints the whole window white at each time the sound thread names, black again after 100 ms.
void Flash(Display* display, Window window, GC gc) {
  int64_t shown = 0;
  while (!Done.load()) {
    const int64_t when = NextFlash.load();
    if (when == 0 || when == shown) {
      SleepUntil(MonotonicNanos() + 1000000);
      continue;
    }
    SleepUntil(when);
    XSetForeground(display, gc, WhitePixel(display, DefaultScreen(display)));
    XFillRectangle(display, window, gc, 0, 0, 640, 480);
    XSync(display, False);
    shown = when;
    SleepUntil(when + FlashNanos);
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    XFillRectangle(display, window, gc, 0, 0, 640, 480);
    XSync(display, False);
  }
}
}  // namespace

int FlashAndClick(double seconds) {
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "vesper-live-probe: cannot open the X display\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0,
                                            BlackPixel(display, screen), BlackPixel(display, screen));
  XMapRaised(display, window);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSync(display, False);

  const pa_sample_spec format{PA_SAMPLE_S16LE, Rate, 2};
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  // 186 ms queued: a writer held up on a busy machine does not let the stream run dry,
  // which would play the click later than its flash.
  attributes.tlength = BlockFrames * 4 * 32;
  attributes.prebuf = static_cast<uint32_t>(-1);
  attributes.minreq = static_cast<uint32_t>(-1);
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "vesper-live-probe", PA_STREAM_PLAYBACK, nullptr, "flash and click",
                                    &format, nullptr, &attributes, &error);
  if (stream == nullptr) {
    std::fprintf(stderr, "vesper-live-probe: cannot play a click: %s\n", pa_strerror(error));
    return 2;
  }
  std::thread flasher(Flash, display, window, gc);
  static int16_t block[BlockFrames * 2];
  const uint64_t total = static_cast<uint64_t>(seconds * Rate);
  // When frame 0 of the stream was heard, estimated after every write from the server's
  // latency report: one report can be a fragment off, so a click's flash is timed from
  // the median of the latest estimates, and the clicks begin once there are enough of them.
  std::vector<int64_t> heardZero, latest;
  for (uint64_t frame = 0; frame < total; frame += BlockFrames) {
    const bool click = frame % ClickEvery < BlockFrames && frame >= 2 * ClickEvery;
    for (uint32_t i = 0; i < BlockFrames * 2; ++i) block[i] = 0;
    // A short loud square wave: an onset no recording can miss.
    if (click) {
      for (uint32_t i = 0; i < 64; ++i) block[2 * i] = block[2 * i + 1] = (i / 8) % 2 == 0 ? 20000 : -20000;
    }
    if (pa_simple_write(stream, block, sizeof block, &error) < 0) break;
    // What was just written ends being heard after the latency.
    const pa_usec_t latency = pa_simple_get_latency(stream, &error);
    const int64_t written = static_cast<int64_t>(frame + BlockFrames);
    heardZero.push_back(MonotonicNanos() + static_cast<int64_t>(latency) * 1000 - written * 1000000000 / Rate);
    if (click) {
      const size_t recent = heardZero.size() < 255 ? heardZero.size() : 255;
      latest.assign(heardZero.end() - static_cast<long>(recent), heardZero.end());
      std::nth_element(latest.begin(), latest.begin() + static_cast<long>(recent / 2), latest.end());
      // The click is the block's first frame.
      NextFlash.store(latest[recent / 2] + static_cast<int64_t>(frame) * 1000000000 / Rate);
    }
  }
  pa_simple_drain(stream, &error);
  Done.store(true);
  flasher.join();
  pa_simple_free(stream);
  XCloseDisplay(display);
  return 0;
}
