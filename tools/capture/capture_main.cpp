// vesper-capture [-o OUT.mp4] [--fps N] [--max-seconds S] [--from ORDER] [--to ORDER] [--datafile FILE]
//                [--log FILE.csv] [--dump-frames A-B DIR] [--wav FILE.wav] [--no-video]
// Captures the show on a machine without a display: the show runs in the current
// folder (which holds "Vesper.dat") on the headless display and in virtual time,
// so every frame is captured at full quality however slowly it renders. Exit
// status 0 when done, 1 on bad input (or music that ends before the show), 2 when
// a file step fails.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/show_frames.h"
#include "app/show_start.h"
#include "app/start_up.h"
#include "app/virtual_show.h"
#include "base/program_end.h"
#include "app/run_files.h"
#include "base/version.h"
#include "capture_arguments.h"
#include "show_capture.h"

namespace {
volatile std::sig_atomic_t Interrupted = 0;

// A second interrupt ends the program at once, leaving no private folder behind.
void OnInterrupt(int signal) {
  if (Interrupted) EndRunOnSignal(signal);
  Interrupted = 1;
  RequestCaptureStop();
}

void CatchInterrupts() {
  struct sigaction action{};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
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
  AnswerVersion(argc, argv);
  const CaptureArguments args = ParseCaptureArguments(argc, argv);
  // The one named, or "Vesper.dat" in the working folder, otherwise the installed one
  // (the temporary files of any but the working folder's go to a private folder).
  const char* datafile = ChooseDatafile(args.datafile.empty() ? nullptr : args.datafile.c_str());
  struct stat info{};
  if (!args.datafile.empty()) {
    const bool found = stat(datafile, &info) == 0;
    if (!found || !S_ISREG(info.st_mode)) {
      std::fprintf(stderr, "vesper-capture: no datafile \"%s\": %s\n", args.datafile.c_str(),
                   found ? "not a plain file" : std::strerror(errno));
      return 1;
    }
  }
  if (stat(datafile, &info) != 0 || !S_ISREG(info.st_mode)) {
    char folder[PATH_MAX];
    std::fprintf(stderr,
                 "vesper-capture: no \"Vesper.dat\" in %s and no installed one; run it in the folder that holds "
                 "the show's datafile\n",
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
  capture.toOrder = args.toOrder;
  const int started = StartCapture(capture);
  if (started != 0) return started;
  std::atexit(AbandonCapture);
  CatchInterrupts();
  SetProgramEndHook(FinishCapture);
  SetShowFrameObserver(CaptureFrame, nullptr);

  PrepareVirtualShow(VirtualTimeSettings{args.framesPerSecond, CaptureAudio, nullptr});
  if (args.fromOrder >= 0) StartShowAtOrder(static_cast<uint16_t>(args.fromOrder), nullptr);
  if (args.datafile.empty()) {
    const char* const showArguments[] = {argv[0]};
    RunShow(1, showArguments);
  }
  const char* const showArguments[] = {argv[0], "--datafile", args.datafile.c_str()};
  RunShow(3, showArguments);
}
