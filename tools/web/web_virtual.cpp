/*
 * Runs the show in virtual time and gathers its results for the page. RunWebVirtual reads the
 * options, opens the log and installs the callbacks before it starts the show; from then on
 * TakeFrame logs frames and TakeSound extends the checksum. The end of the program comes back
 * through the hook to Finish, which closes the log, hands everything to the page and exits.
 */
#include "web/web_virtual.h"

#include <emscripten.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/frame_log.h"
#include "app/show_frames.h"
#include "app/show_start.h"
#include "app/start_up.h"
#include "app/virtual_show.h"
#include "base/program_end.h"

namespace {
const char* const LogPath = "/vesper-frames.csv";
constexpr double YieldEveryMs = 100;

uLong SoundCrc = 0;
// Stays -1 when no --to is given, and the show then runs to its own end.
int ToOrder = -1;
// Set once Finish begins, so that frames or sound arriving during the shutdown change neither log
// nor checksum.
bool Finishing = false;
double LastYield = 0;

EM_JS(void, HandOver, (const char* logPath, const char* crc, int status), {
  let log = "";
  try { log = FS.readFile(UTF8ToString(logPath), {encoding: "utf8"}); } catch (e) {}
  window.vesperLog = log;
  window.vesperSoundCrc = UTF8ToString(crc);
  window.vesperVirtualStatus = status;
});

EM_JS(void, ShowProgress, (int frame), {
  if (Module.vesperProgress) Module.vesperProgress(frame);
});

void Fail(const std::string& error) {
  std::fprintf(stderr, "vesper: %s\n", error.c_str());
  // _Exit skips the usual clean-up, so the streams are flushed by hand. The page gets no results
  // on this path.
  std::fflush(nullptr);
  std::_Exit(2);
}

// The sound as heard, from time 0 (the capture's WAV), less what a skip ahead ran unheard.
void TakeSound(const int16_t* samples, uint32_t frames, void*) {
  if (Finishing || SkippingShow()) return;
  // A frame is two 16-bit samples, hence four bytes. Carrying the checksum on makes the result
  // independent of how the sound is cut into blocks.
  SoundCrc = crc32(SoundCrc, reinterpret_cast<const Bytef*>(samples), frames * 4);
}

void TakeFrame(const ShowFrame& frame, void*) {
  if (Finishing) return;
  // Tested before logging, so the first frame at or past ToOrder is not in the log. Frames without
  // a position do not end the run.
  if (ToOrder >= 0 && frame.hasPosition && frame.order >= ToOrder) EndProgram(0);
  std::string error;
  if (!LogFrame(frame, FrameCrc(frame.frameBuffer), nullptr, &error)) Fail(error);
  // Now and then the page gets its turn, to show how far the run has got.
  const double now = emscripten_get_now();
  if (now - LastYield >= YieldEveryMs) {
    LastYield = now;
    ShowProgress(static_cast<int>(frame.number));
    // Even a sleep of zero returns to the browser's event loop, without which the page could not
    // redraw during the run.
    emscripten_sleep(0);
  }
}

[[noreturn]] void Finish(int status) {
  Finishing = true;
  std::string error;
  // Closed before HandOver, which reads the finished file back by its path.
  if (!CloseFrameLog(&error)) Fail(error);
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08lx", static_cast<unsigned long>(SoundCrc));
  HandOver(LogPath, crc, status);
  std::fflush(nullptr);
  std::_Exit(status);
}

int OrderAfter(int argc, char** argv, const char* option, long lowest, long highest) {
  // The first occurrence counts. An option that is the last argument, with no value after it, is
  // treated as not given.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], option) != 0) continue;
    char* end = nullptr;
    const long order = std::strtol(argv[i + 1], &end, 10);
    if (end == argv[i + 1] || *end != '\0' || order < lowest || order > highest) {
      std::fprintf(stderr, "vesper: %s takes a pattern order from %ld to %ld, not \"%s\"\n", option, lowest, highest,
                   argv[i + 1]);
      EndProgram(1);
    }
    return static_cast<int>(order);
  }
  return -1;
}
}  // namespace

void RunWebVirtual(int argc, char** argv) {
  const long last = LastStartOrder();
  const int from = OrderAfter(argc, argv, "--from", 0, last);
  // The end must lie after the start: --from 5 allows --to from 6 on, and without --from the -1
  // makes the lowest 0. One past the last start order is allowed too.
  ToOrder = OrderAfter(argc, argv, "--to", from + 1, last + 1);
  std::string error;
  if (!OpenFrameLog(LogPath, false, &error)) Fail(error);
  // Installed only once the log is open, since Finish closes it; a bad order above therefore ends
  // the program without Finish.
  SetProgramEndHook(Finish);
  SetShowFrameObserver(TakeFrame, nullptr);
  PrepareVirtualShow(VirtualTimeSettings{60, TakeSound, nullptr});
  if (from >= 0) StartShowAtOrder(static_cast<uint16_t>(from), nullptr);
  const char* datafile = nullptr;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--datafile") == 0) datafile = argv[i + 1];
  }
  LastYield = emscripten_get_now();
  if (datafile == nullptr) {
    const char* const showArguments[] = {argv[0]};
    RunShow(1, showArguments);
  }
  // The show gets only the datafile option; --from has already been applied, and --virtual and
  // --to are dealt with outside it.
  const char* const showArguments[] = {argv[0], "--datafile", datafile};
  RunShow(3, showArguments);
  Finish(0);
}
