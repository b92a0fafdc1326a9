#pragma once
// What the benchmarks of the whole show share: a scratch folder holding the
// datafile the show plays, the program's end caught as an exception, the CPU time
// of the one thread, and a run of the show in virtual time stopped at the first
// frame of an order (every picture and scene loaded by then).
#include <cstdint>
#include <string>

namespace benchshow {

struct ProgramEnded {
  int status;
};
// The program's end hook of a run inside a benchmark: the status, thrown.
[[noreturn]] void ThrowProgramEnded(int status);

// Milliseconds of CPU time of the calling thread.
double ThreadMs();

// Makes a scratch folder ("/tmp/vesper-NAME-XXXXXX"), works in it from now on, and
// copies the build's datafile (or VESPER_BENCH_DATAFILE) into it as "Vesper.dat";
// the folder is removed at exit. The datafile copied, or "" when a step failed.
std::string PrepareShowFolder(const char* name);

// Runs the show of the folder's datafile in virtual time, skipping to order, and
// stops at its first frame. Seconds from the start of the run to that frame, or a
// negative number when the show ended before it. The show's assets stay loaded
// until ForgetVirtualShow.
double RunShowToOrder(uint16_t order);

}  // namespace benchshow
