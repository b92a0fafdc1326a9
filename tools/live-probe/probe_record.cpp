/*
 * Records a sound source and the largest window at the same time, the sound on a thread of its own
 * and the screen on the calling thread. Both stamp their lines with MonotonicNanos, which is what
 * lets the analysis set a picture against a sound. The two threads share only Stop, which ends
 * both loops, and Failure, which carries the sound thread's status back. The screen loop decides
 * when a timed recording ends; the sound thread is then told to stop and joined before the status
 * is read.
 */
#include "probe_record.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <zlib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "base/timing.h"
#include "display/display.h"

namespace {
constexpr uint32_t Rate = 44100;
constexpr uint32_t ReadFrames = 441;  // 10 ms a read
constexpr int PictureWidth = 320, PictureHeight = 200;
constexpr long PollNanos = 2000000;   // the screen is read every 2 ms

// Set by a signal, by a failing sound thread or at the end of the screen loop, and polled by both
// loops. Nothing clears it, so a process can record only once.
std::atomic<bool> Stop{false};
// The sound thread cannot return a status, so it leaves one here; it is read after the join.
std::atomic<int> Failure{0};
void OnSignal(int) { Stop.store(true); }

// Xlib's default handler ends the process on an error, and a window may close between being found
// and being read. With this one the failure comes back as the call's result and the loop looks for
// a window again.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void RecordSound(const ProbeRecordSettings& settings) {
  const pa_sample_spec format{PA_SAMPLE_S16LE, Rate, 2};
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  // A stereo 16-bit frame is 4 bytes, so this asks for pieces of 441 * 4 = 1764 bytes, the size of
  // one read. Larger pieces would arrive in bursts and make the time stamps less even.
  attributes.fragsize = ReadFrames * 4;
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "vesper-live-probe", PA_STREAM_RECORD, settings.source.c_str(),
                                    "probe", &format, nullptr, &attributes, &error);
  if (stream == nullptr) {
    std::fprintf(stderr, "vesper-live-probe: cannot record \"%s\": %s\n", settings.source.c_str(), pa_strerror(error));
    Failure.store(2);
    Stop.store(true);
    return;
  }
  std::FILE* sound = std::fopen((settings.folder + "/sound.raw").c_str(), "wb");
  std::FILE* times = std::fopen((settings.folder + "/sound-times.txt").c_str(), "w");
  if (sound == nullptr || times == nullptr) {
    std::fprintf(stderr, "vesper-live-probe: cannot write in %s\n", settings.folder.c_str());
    Failure.store(2);
    Stop.store(true);
  }
  static int16_t block[ReadFrames * 2];
  unsigned long long frames = 0;
  while (!Stop.load() && sound != nullptr && times != nullptr) {
    if (pa_simple_read(stream, block, sizeof block, &error) < 0) break;
    // The clock is taken as soon as the read returns, before the latency query and the writes, so
    // that their time does not count as delay.
    const int64_t now = MonotonicNanos();
    const pa_usec_t latency = pa_simple_get_latency(stream, &error);
    // Counted before the line is written, so a line describes the end of its block. A first line
    // "441 T 5000" says that the sound at frame 441 was heard 5 ms before T, and frame 0 another
    // 10 ms earlier.
    frames += ReadFrames;
    std::fwrite(block, sizeof block, 1, sound);
    std::fprintf(times, "%llu %lld %llu\n", frames, static_cast<long long>(now),
                 static_cast<unsigned long long>(latency));
  }
  if (sound != nullptr) std::fclose(sound);
  if (times != nullptr) std::fclose(times);
  pa_simple_free(stream);
}

// The largest viewable window below the root: the show's, or the calibration's.
Window FindLargestWindow(Display* display, int* width, int* height) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  long best = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
    // Hidden windows and input-only ones have no pixels that could be read.
    if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) continue;
    const long area = static_cast<long>(attributes.width) * attributes.height;
    // Strictly larger, so of equal windows the first listed is kept. When nothing qualifies the
    // result is 0 and the caller's width and height stay untouched.
    if (area > best) {
      best = area;
      found = children[i];
      *width = attributes.width;
      *height = attributes.height;
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// A picture read through shared memory where the server offers it, else plainly.
struct ShmPicture {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool shared = false;
};

// Shared memory is let go in order: the server detaches, the XImage is destroyed while its pixels
// are left alone, then the segment is unmapped and marked for removal. Without IPC_RMID a System V
// segment would outlive the process.
void FreePicture(Display* display, ShmPicture* picture) {
  if (picture->image == nullptr) return;
  if (!picture->shared) {
    XDestroyImage(picture->image);
    picture->image = nullptr;
    return;
  }
  XShmDetach(display, &picture->segment);
  XDestroyImage(picture->image);
  shmdt(picture->segment.shmaddr);
  shmctl(picture->segment.shmid, IPC_RMID, nullptr);
  picture->image = nullptr;
}

bool MakePicture(Display* display, int width, int height, ShmPicture* picture) {
  const int screen = DefaultScreen(display);
  picture->shared = XShmQueryExtension(display) != 0;
  // Without shared memory the image stays null here; the screen loop gets a new one at each read.
  if (!picture->shared) return true;
  picture->image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                   nullptr, &picture->segment, width, height);
  if (picture->image == nullptr) return false;
  picture->segment.shmid = shmget(IPC_PRIVATE, picture->image->bytes_per_line * picture->image->height, IPC_CREAT | 0600);
  picture->segment.shmaddr = picture->image->data = static_cast<char*>(shmat(picture->segment.shmid, nullptr, 0));
  picture->segment.readOnly = False;
  XShmAttach(display, &picture->segment);
  XSync(display, False);
  return true;
}

// The 320 x 200 frame back from the window: the picture sits where the show fits it,
// each source pixel read at the centre of the screen pixels it was scaled to; unscaled,
// it sits at the top left corner at its own size (a page that shows it so).
void ReadBackFrame(const XImage* image, int width, int height, bool unscaled, std::vector<uint32_t>* frame,
                   uint32_t* brightness) {
  // The sums below give the centre of a scaled pixel. With fit.width 1280, x = 0 reads 1 * 1280 /
  // 640 = 2 and x = 1 reads 3 * 1280 / 640 = 6, inside the blocks 0 to 3 and 4 to 7. At a width of
  // 320 they give x itself.
  const PictureRect fit = unscaled ? PictureRect{0, 0, PictureWidth, PictureHeight} : FitPicture(width, height);
  uint64_t sum = 0;
  for (int y = 0; y < PictureHeight; ++y) {
    const int screenY = fit.y + static_cast<int>((2 * y + 1) * static_cast<int64_t>(fit.height) / (2 * PictureHeight));
    const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<long>(screenY) * image->bytes_per_line);
    for (int x = 0; x < PictureWidth; ++x) {
      const int screenX = fit.x + static_cast<int>((2 * x + 1) * static_cast<int64_t>(fit.width) / (2 * PictureWidth));
      // The top byte carries no colour and is cleared, so that it cannot change the comparison or
      // the CRC.
      const uint32_t pixel = row[screenX] & 0xFFFFFF;
      (*frame)[static_cast<size_t>(y) * PictureWidth + x] = pixel;
      sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    }
  }
  *brightness = static_cast<uint32_t>(sum / (3ull * PictureWidth * PictureHeight));
}

void SleepNanos(long nanos) {
  timespec rest{0, nanos};
  nanosleep(&rest, nullptr);
}

int RecordScreen(const ProbeRecordSettings& settings, int64_t endNanos) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || DefaultDepth(display, DefaultScreen(display)) < 24) {
    std::fprintf(stderr, "vesper-live-probe: no X display with 24-bit pictures (DISPLAY=%s)\n",
                 std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  std::FILE* screen = std::fopen((settings.folder + "/screen.txt").c_str(), "w");
  if (screen == nullptr) {
    std::fprintf(stderr, "vesper-live-probe: cannot write in %s\n", settings.folder.c_str());
    return 2;
  }
  ShmPicture picture;
  Window window = 0;
  int width = 0, height = 0;
  int64_t lastLook = 0;
  std::vector<uint32_t> previous;
  std::vector<uint32_t> frame(PictureWidth * PictureHeight);
  while (!Stop.load() && (endNanos == 0 || MonotonicNanos() < endNanos)) {
    const int64_t now = MonotonicNanos();
    // Looking for the window costs several requests to the server, so it is done every 200 ms, but
    // on every pass while there is none.
    if (now - lastLook > 200000000 || window == 0) {
      lastLook = now;
      int w = 0, h = 0;
      const Window found = FindLargestWindow(display, &w, &h);
      if (found != window || w != width || h != height) {
        FreePicture(display, &picture);
        window = found;
        width = w;
        height = h;
        // An empty frame equals no picture, so the first one read from a new or resized window is
        // always written.
        previous.clear();
        // A window smaller than the frame cannot hold all its pixels. It counts as none and is
        // tried again at the next look, in case it has grown.
        if (window != 0 && (width < PictureWidth || height < PictureHeight || !MakePicture(display, width, height, &picture))) {
          window = 0;
        }
      }
    }
    if (window == 0) {
      SleepNanos(PollNanos * 5);
      continue;
    }
    const int64_t before = MonotonicNanos();
    bool read = false;
    if (picture.shared) {
      read = XShmGetImage(display, window, picture.image, 0, 0, AllPlanes) != 0;
    } else {
      // XGetImage allocates a new image at each call, so the last one has to go first.
      if (picture.image != nullptr) XDestroyImage(picture.image);
      picture.image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                AllPlanes, ZPixmap);
      read = picture.image != nullptr && picture.image->bits_per_pixel == 32;
    }
    const int64_t after = MonotonicNanos();
    if (read) {
      // Only the pixels read back are compared: a large window's other pixels are the
      // scaled copies of the same ones (or its black borders).
      uint32_t brightness = 0;
      ReadBackFrame(picture.image, width, height, settings.unscaled, &frame, &brightness);
      if (previous != frame) {
        previous = frame;
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(frame.data()), static_cast<uInt>(frame.size() * 4)));
        // The picture was read somewhere between the request and its answer.
        std::fprintf(screen, "%lld %08x %u\n", static_cast<long long>((before + after) / 2), crc, brightness);
      }
    } else {
      // The window may have closed or changed size; dropping it makes the next pass look again
      // without waiting out the 200 ms.
      window = 0;
    }
    SleepNanos(PollNanos);
  }
  FreePicture(display, &picture);
  std::fclose(screen);
  XCloseDisplay(display);
  return 0;
}
}  // namespace

int RecordScreenAndSound(const ProbeRecordSettings& settings) {
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  const int64_t endNanos = settings.seconds > 0 ? MonotonicNanos() + static_cast<int64_t>(settings.seconds * 1e9) : 0;
  std::thread sound(RecordSound, settings);
  const int status = RecordScreen(settings, endNanos);
  // A deadline or a display failure ends the screen loop with Stop still false, and the join would
  // then wait on a thread that keeps recording.
  Stop.store(true);
  sound.join();
  return status != 0 ? status : Failure.load();
}
