// vesper-3ds: shows what the 3DS reader makes of a file.
//   vesper-3ds FILE.3ds [--json]
// Exit status 0 when the reader accepted the file, 1 when it did not, 2 on a usage error.
#include <cstdio>
#include <cstring>

#include "formats/model.h"
#include "report.h"

int main(int argc, char** argv) {
  const char* fileName = nullptr;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (fileName == nullptr) {
      fileName = argv[i];
    } else {
      fileName = nullptr;
      break;
    }
  }
  if (fileName == nullptr) {
    std::fprintf(stderr, "usage: vesper-3ds FILE.3ds [--json]\n");
    return 2;
  }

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
  if (model != nullptr) FreeModel(model);
  return report.loaded ? 0 : 1;
}
