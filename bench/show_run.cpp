/*
 * Plays the show inside the benchmark's own process and times it up to a chosen order.
 * PrepareShowFolder has to come first, because it makes the scratch folder the working directory
 * and puts the datafile there. RunShowToOrder then sets two hooks that both leave RunShow by
 * throwing, one at the first frame presented and one at the program's end.
 */
#include "show_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/show_frames.h"
#include "app/show_start.h"
#include "app/start_up.h"
#include "app/virtual_show.h"
#include "base/program_end.h"

namespace benchshow {
namespace {
std::string ScratchFolder;

void RemoveScratchFolder() {
  std::error_code ignored;
  // Steps out of the folder first, so that the process does not stand in the directory being
  // deleted.
  std::filesystem::current_path("/tmp", ignored);
  std::filesystem::remove_all(ScratchFolder, ignored);
}

struct FirstFrameSeen {
  uint16_t order;
};
// The first frame presented is the order's first: the run has done what was asked.
void StopAtFirstFrame(const ShowFrame& frame, void*) { throw FirstFrameSeen{frame.order}; }
}  // namespace

void ThrowProgramEnded(int status) { throw ProgramEnded{status}; }

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string PrepareShowFolder(const char* name) {
  // mkdtemp overwrites the six X in place, so folder holds the real name afterwards.
  std::string folder = std::string("/tmp/vesper-") + name + "-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) return "";
  ScratchFolder = folder;
  std::atexit(RemoveScratchFolder);
  const char* chosen = std::getenv("VESPER_BENCH_DATAFILE");
  const std::string datafile = chosen != nullptr ? chosen : VESPER_DEFAULT_DATAFILE;
  std::error_code failed;
  std::filesystem::copy_file(datafile, "Vesper.dat", std::filesystem::copy_options::overwrite_existing, failed);
  return failed ? "" : datafile;
}

double RunShowToOrder(uint16_t order) {
  using Clock = std::chrono::steady_clock;
  PrepareVirtualShow(VirtualTimeSettings{60, nullptr, nullptr});
  StartShowAtOrder(order, nullptr);
  SetShowFrameObserver(StopAtFirstFrame, nullptr);
  SetProgramEndHook(ThrowProgramEnded);
  const Clock::time_point start = Clock::now();
  // Stays negative when the program ends first or the first frame belongs to another order.
  double seconds = -1;
  try {
    const char* const arguments[] = {"vesper"};
    RunShow(1, arguments);
  } catch (const FirstFrameSeen& seen) {
    if (seen.order == order) seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } catch (const ProgramEnded&) {
  }
  // Left in place, the hooks would throw in later code that has no handler for them.
  SetShowFrameObserver(nullptr, nullptr);
  SetProgramEndHook(nullptr);
  return seconds;
}

}  // namespace benchshow
