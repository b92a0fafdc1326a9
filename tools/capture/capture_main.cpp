// vesper-capture [-o OUT.mp4] [--fps N] [--max-seconds S] [--log FILE.csv]
//                [--dump-frames A-B DIR] [--wav FILE.wav] [--no-video]
// Captures the show on a machine without a display: the show runs in the current
// folder (which holds "Vesper.dat") on the headless display and in virtual time,
// so every frame is captured at full quality however slowly it renders. Exit
// status 0 when done, 1 on bad input (or music that ends before the show), 2 when
// a file step fails.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/show_frames.h"
#include "app/start_up.h"
#include "app/virtual_show.h"
#include "base/program_end.h"
#include "capture_arguments.h"
#include "show_capture.h"

namespace {
void OnInterrupt(int) { RequestCaptureStop(); }

void CatchInterrupts() {
  struct sigaction action{};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;  // a second interrupt ends the program at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}
}  // namespace

int main(int argc, char** argv) {
  const CaptureArguments args = ParseCaptureArguments(argc, argv);
  struct stat info{};
  if (stat("Vesper.dat", &info) != 0 || !S_ISREG(info.st_mode)) {
    char folder[PATH_MAX];
    std::fprintf(stderr, "vesper-capture: no \"Vesper.dat\" in %s; run it in the folder that holds the show's datafile\n",
                 getcwd(folder, sizeof folder) != nullptr ? folder : ".");
    return 1;
  }

  // A dead encoder shows up as a failed write, not as a silent end.
  std::signal(SIGPIPE, SIG_IGN);
  CaptureSettings capture;
  capture.video = args.video;
  capture.output = Absolute(args.output);
  capture.framesPerSecond = args.framesPerSecond;
  capture.maxAudioFrames = static_cast<uint64_t>(std::llround(args.maxSeconds * 44100.0));
  capture.logPath = args.logPath;
  capture.wavPath = args.wavPath;
  capture.dumpFolder = args.dumpFolder;
  capture.dumpFirst = args.dumpFirst;
  capture.dumpLast = args.dumpLast;
  const int started = StartCapture(capture);
  if (started != 0) return started;
  std::atexit(AbandonCapture);
  CatchInterrupts();
  SetProgramEndHook(FinishCapture);
  SetShowFrameObserver(CaptureFrame, nullptr);

  PrepareVirtualShow(VirtualTimeSettings{args.framesPerSecond, CaptureAudio, nullptr});
  const char* const showArguments[] = {argv[0]};
  RunShow(1, showArguments);
}
