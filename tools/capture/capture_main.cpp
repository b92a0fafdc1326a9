// vesper-capture [-o OUT.mp4] [--fps N] [--max-seconds S]
// Captures the show to a video file on a machine without a display: the show runs
// in the current folder (which holds "Vesper.dat") on the headless display and in
// virtual time, so it is captured frame by frame at full quality however slowly it
// renders. Exit status 0 with the file written, 1 when nothing was captured, 2 on
// a usage error; a failing file step of the show keeps its own status.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/start_up.h"
#include "capture_arguments.h"
#include "display/display_settings.h"
#include "display/message_box.h"
#include "base/program_end.h"
#include "app/virtual_time.h"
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
  capture.output = args.output;
  capture.framesPerSecond = args.framesPerSecond;
  capture.maxAudioFrames = static_cast<uint64_t>(std::llround(args.maxSeconds * 44100.0));
  if (!StartCapture(capture)) return 1;
  std::atexit(AbandonCapture);
  CatchInterrupts();
  SetProgramEndHook(FinishCapture);

  SetMessageBoxOutput(MessageBoxOutput::StandardError);
  DisplaySettings display;
  display.backend = DisplayBackend::Headless;
  display.depth = 32;
  SetDisplaySettings(display);
  StartVirtualTime(VirtualTimeSettings{args.framesPerSecond, CaptureAudio, nullptr});
  const char* const showArguments[] = {argv[0]};
  RunShow(1, showArguments);
}
