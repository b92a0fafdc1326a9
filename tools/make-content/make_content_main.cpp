// make-content OUTDIR | --sheet OUT.png | --list | --icon OUT.png OUT.svg | --icon-pixels OUT.h
// Writes the show's own content, all made from code: the music, every picture
// and texture, and the six 3D scenes, under their archive entry names. The same
// bytes come out on every run, so the datafile built from OUTDIR changes only
// when the code does. --sheet draws all of it on one contact sheet, --icon the
// program's icon.
#include <cstdio>
#include <string>

#include "content.h"
#include "icon.h"
#include "sheet.h"
#include "typeset.h"
#include "base/version.h"

namespace {
const char* const Usage =
    "usage: make-content OUTDIR\n"
    "       make-content --sheet OUT.png\n"
    "       make-content --list\n"
    "       make-content --icon OUT.png OUT.svg\n"
    "       make-content --icon-pixels OUT.h\n"
    "  OUTDIR     writes every entry of the show's datafile below OUTDIR: the music\n"
    "             (music/Vesper.xm), the pictures and textures (gfx/..., 3d/.../*.tga,\n"
    "             uncompressed 24-bit TGA) and the six scenes (3d/.../*.3ds)\n"
    "  --sheet    draws every picture and texture, labelled with its entry name, and\n"
    "             every scene through each of its cameras as strips of frames, into\n"
    "             one PNG file\n"
    "  --list     prints the name of every entry written, one a line, in the\n"
    "             order the show loads them\n"
    "  --icon     draws the program's icon, the star of the spin2 scene in the show's\n"
    "             colours, as a 256 x 256 PNG and as an SVG\n"
    "  --icon-pixels  the same icon at 64 x 64 for the show's window, as a C++\n"
    "             header of its RGBA bytes (ShowIconSize, ShowIconRgba)\n"
    "  --version  prints the version and ends\n"
    "Exit status: 0 when written, 1 for a usage error, 2 when a file step fails.\n";
}  // namespace

int main(int argc, char** argv) {
  AnswerVersion(argc, argv);
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc == 2 && first == "--list") {
    ListContent();
    return 0;
  }
  if (argc == 3 && first == "--sheet" && argv[2][0] != '\0') {
    OpenTypefaces();
    DrawContactSheet(argv[2]);
    CloseTypefaces();
    return 0;
  }
  if (argc == 4 && first == "--icon" && argv[2][0] != '\0' && argv[3][0] != '\0') {
    WriteIcon(argv[2], argv[3]);
    return 0;
  }
  if (argc == 3 && first == "--icon-pixels" && argv[2][0] != '\0') {
    WriteIconPixels(argv[2]);
    return 0;
  }
  if (argc != 2 || first.empty() || first[0] == '-') {
    std::fputs(Usage, stderr);
    return 1;
  }
  OpenTypefaces();
  WriteContent(first);
  CloseTypefaces();
  return 0;
}
