// make-content OUTDIR
// Writes the show's own content that is made from code into OUTDIR: for now the
// music, "music/Vesper.xm", composed and synthesised here. The same bytes come out
// on every run, so the datafile built from OUTDIR changes only when the code does.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/file_io.h"
#include "base/io_error.h"
#include "composition.h"

namespace {
const char* const Usage =
    "usage: make-content OUTDIR\n"
    "  writes OUTDIR/music/Vesper.xm, the show's music\n";
}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc != 2 || first.empty() || first[0] == '-') {
    std::fputs(Usage, stderr);
    return 1;
  }
  const std::filesystem::path musicFolder = std::filesystem::path(argv[1]) / "music";
  std::error_code error;
  std::filesystem::create_directories(musicFolder, error);
  if (error) FailIo("create", musicFolder.c_str(), nullptr, error.value());

  const std::vector<uint8_t> module = xm::WriteModule(ComposeVesper());
  const std::string fileName = (musicFolder / "Vesper.xm").string();
  WriteWholeFileOrFail(fileName.c_str(), module.data(), module.size());
  return 0;
}
