// vesper-pack: datafiles for the show from a folder or a ZIP archive, and back.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/show_table.h"
#include "pack_tool.h"
#include "base/version.h"

namespace {

// This text is a printf format: its one %u takes the last order, and a literal percent sign would
// have to be written twice.
const char* const Usage =
    "usage:\n"
    "  vesper-pack DIR OUT.dat             pack every file below DIR into a datafile\n"
    "  vesper-pack ARCHIVE.zip OUT.dat     wrap an existing ZIP archive into a datafile\n"
    "  vesper-pack --list FILE.dat         list the entries of a datafile\n"
    "  vesper-pack --check FILE.dat|DIR    check every entry the show reads\n"
    "  vesper-pack --table                 print the show's entries as a Markdown table\n"
    "  vesper-pack --scenes [--short]      print the show's scenes as a Markdown table\n"
    "  vesper-pack --extract FILE.dat DIR  write every entry of a datafile below DIR\n"
    "  vesper-pack --version               print the version\n"
    "\n"
    "Makes and reads \"Vesper.dat\" datafiles: a 32-byte header (\"TallowcaskPak\") and a\n"
    "scrambled ZIP archive. A folder is packed in name order, entry names the relative\n"
    "paths with \"/\", each file deflated or stored where deflate does not shrink it. A\n"
    "ZIP archive is wrapped byte for byte. --list prints method, compressed size, size\n"
    "and name; --extract reads every entry through the show's own unscrambler, ZIP\n"
    "reader and inflate and checks the CRCs. --scenes prints the guide's table of the\n"
    "scenes (--short: the README's). --check lists every entry the show reads, what\n"
    "reads it and the size it must have, and whether the datafile (or a folder\n"
    "about to be packed) gives it: present, readable by the show's readers, of the\n"
    "right size, a scene with the cameras the show draws through, a module that plays\n"
    "on to order %u (played by vesper-play-module beside vesper-pack); it names each\n"
    "problem as the show's loading would and ends with status 1 if there is any.\n"
    "\n"
    "Refused: archives the show cannot read (data descriptors, methods other than\n"
    "stored and deflated, encryption, names over 255 bytes), datafiles over 10,000,000\n"
    "bytes, and entry names that would leave DIR (checked before anything is written).\n"
    "\n"
    "Exit status: 0 done; 1 bad input or a usage error; 2 a file step failed.\n";

}  // namespace

// Tries the modes in turn, each with its exact argument count. Failures leave through an exit
// inside the called step, so every return 0 here means that the step came back normally.
int main(int argc, char** argv) {
  // Comes first because no branch below matches --version; it would end as wrong arguments.
  AnswerVersion(argc, argv);
  // Stays empty without arguments, so the comparisons below need no check of argc and a bare call
  // reaches the final FailPack.
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::printf(Usage, unsigned{ShowEndOrder()});
    return 0;
  }
  if (first == "--list" && argc == 3) {
    ListDatafile(argv[2]);
    return 0;
  }
  if (first == "--table" && argc == 2) {
    PrintEntryTable();
    return 0;
  }
  // Any third word other than --short falls through to the usage error. After this test the
  // argument count alone picks the style.
  if (first == "--scenes" && (argc == 2 || (argc == 3 && std::strcmp(argv[2], "--short") == 0))) {
    PrintSceneTable(argc == 3 ? SceneTableStyle::Short : SceneTableStyle::Guide);
    return 0;
  }
  if (first == "--check" && argc == 3) {
    CheckDatafile(argv[2]);
    return 0;
  }
  if (first == "--extract" && argc == 4) {
    ExtractDatafile(argv[2], argv[3]);
    return 0;
  }
  // rfind from position 0 tests just the start of the word. A mistyped option such as "--lst
  // FILE.dat" is thus reported as wrong arguments, not as a missing file; a folder whose name
  // begins with "--" can be given as "./--name".
  if (argc == 3 && first.rfind("--", 0) != 0) {
    std::error_code error;
    // The overload with an error code returns a status instead of throwing, and it follows links,
    // so a link to a folder is packed as a folder.
    const auto status = std::filesystem::status(first, error);
    if (std::filesystem::is_directory(status)) {
      PackDirectory(first, argv[2]);
    } else if (std::filesystem::is_regular_file(status)) {
      // Any regular file goes this way, whatever its extension; its content is not looked at here.
      WrapZip(first, argv[2]);
    } else if (!std::filesystem::exists(status)) {
      FailPack("\"" + first + "\": no such file or directory");
    } else {
      // Reached by things that exist but are neither, such as a device or a named pipe.
      FailPack("\"" + first + "\" is neither a folder nor a ZIP archive");
    }
    return 0;
  }
  // FailPack does not return, so main needs no return value here.
  FailPack("wrong arguments; run vesper-pack --help for the usage");
}
