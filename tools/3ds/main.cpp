// vesper-3ds: shows what the 3DS reader makes of a file.
//   vesper-3ds FILE.3ds [--json]
// Exit status 0 when the reader accepted the file, 1 when it refused it or on a
// usage error, 2 when the file cannot be opened or read.
#include <cstdio>
#include <cstring>

#include "formats/model.h"
#include "report.h"
#include "base/version.h"

namespace {

// Goes out through fputs, not printf, so a percent sign in this text would print as it stands.
const char* const Manual =
    "usage: vesper-3ds FILE.3ds [--json]\n"
    "Reads FILE.3ds with the show's 3DS reader and prints what it makes of the file:\n"
    "the result and the reader's error text, the frame range, each object (name, vertex\n"
    "and face counts, materials used, track index), camera (position, target, lens,\n"
    "tracks), light, material (name, texture file) and keyframer track (name, kind,\n"
    "node number, parent, pivot, key counts per kind).\n"
    "\n"
    "  --json   print the same as one JSON object\n"
    "  --help   print this and end\n"
    "  --version  print the version and end\n"
    "\n"
    "The reader refuses files that are no 3DS file, and files that contradict\n"
    "themselves (chunks past their parent, data before its record, indices or counts\n"
    "beyond the arrays): they end with \"Fatal error in .3DS file!\", and what was read\n"
    "before the fault is shown.\n"
    "\n"
    "Exit status: 0 the reader accepted the file; 1 it refused the file, or a usage\n"
    "error; 2 the file cannot be opened or read.\n";

// Returns the exit status so that main can end with it directly. The text goes to standard error,
// which keeps standard output for reports and the manual.
int Usage() {
  std::fprintf(stderr, "usage: vesper-3ds FILE.3ds [--json] (vesper-3ds --help for the manual)\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  AnswerVersion(argc, argv);
  const char* fileName = nullptr;
  bool json = false;
  // A pass of its own lets --help win wherever it stands: "a.3ds b.3ds --help" prints the manual
  // instead of failing on the second name.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(Manual, stdout);
      return 0;
    }
  }
  // The first argument other than --json becomes the file name, whatever it looks like; a second
  // one is a usage error.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (fileName == nullptr) {
      fileName = argv[i];
    } else {
      return Usage();
    }
  }
  if (fileName == nullptr) return Usage();

  Model* model = nullptr;
  ModelReport report;
  report.fileName = fileName;
  report.loaded = LoadModel(model, fileName);
  report.errorCode = TakeModelError();
  report.model = model;
  if (json) {
    PrintJsonReport(stdout, report);
  } else {
    PrintTextReport(stdout, report);
  }
  // Freed after printing because the report borrows the pointer. The test is on the pointer, not
  // on loaded, since a refused file can still leave the part read before the fault.
  if (model != nullptr) FreeModel(model);
  if (report.loaded) return 0;
  return report.errorCode == ModelErrorCannotOpen || report.errorCode == ModelErrorCannotRead ? 2 : 1;
}
