// vesper-pack --check: every entry the show reads, what reads it, the size it must
// have, and whether a datafile (or a folder about to be packed) gives it: present,
// readable by the show's own readers and of the right size, and a module that
// plays on to the order where the show ends.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/show_table.h"
#include "archive/archive_reader.h"
#include "formats/model.h"
#include "formats/picture.h"
#include "formats/tga_reader.h"
#include "pack_tool.h"

namespace fs = std::filesystem;

namespace {

// mkdtemp writes the real name over the X characters, so this must be a writable array; afterwards
// it holds the folder's path.
char WorkFolder[] = "/tmp/vesper-check-XXXXXX";
// Set only once the folder exists, so that clean-up never acts on the bare template.
bool WorkFolderMade = false;

// Registered with atexit, so it also runs when std::exit ends the program halfway through a check.
// The error code form keeps a failed removal from throwing at that point.
void RemoveWorkFolder() {
  if (!WorkFolderMade) return;
  std::error_code ignored;
  fs::remove_all(WorkFolder, ignored);
}

// Where the entries come from: a folder read file by file, or a datafile's archive.
struct Source {
  std::string folder;  // empty for a datafile
  bool datafile = false;
};

// The entry's bytes; false with what loading would say after the entry's name.
bool ReadEntry(const Source& source, const char* name, std::vector<uint8_t>* bytes, std::string* problem) {
  if (!source.datafile) {
    const fs::path path = fs::path(source.folder) / name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      *problem = "is missing from the folder";
      return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
  }
  // Extracted as the show extracts it; the work folder holds no files of the same
  // names, so only the archive can answer.
  ArchiveExtract(name, "entry.bin");
  // Taken before the file is read back. The file is read and removed whatever the error, so a
  // partial entry.bin cannot be mistaken for the next entry.
  const int32_t error = ArchiveError;
  std::ifstream file("entry.bin", std::ios::binary);
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  file.close();
  std::remove("entry.bin");
  if (error != 0) {
    *problem = ArchiveErrorText(error);
    return false;
  }
  return true;
}

std::string SizeText(unsigned width, unsigned height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// A TGA through the show's reader, and the size its place needs.
bool CheckPicture(const DatafileEntry& entry, const std::vector<uint8_t>& bytes, std::string* found,
                  std::string* problem) {
  Picture picture{0, 0, nullptr};
  const char* reason = nullptr;
  // The reader may refuse without setting a reason, hence the general wording kept for a null one.
  if (!LoadTgaFromMemory(bytes.data(), bytes.size(), &picture, &reason)) {
    *found = "unreadable";
    *problem = std::string("is no picture the show reads: ") + (reason != nullptr ? reason : "not a 24-bit TGA");
    return false;
  }
  *found = SizeText(picture.width, picture.height);
  // A width of 0 in the table means that the picture may have any size; otherwise both sides must
  // match exactly.
  const bool fits = entry.width == 0 || (picture.width == entry.width && picture.height == entry.height);
  // The picture is done with here, as the message below takes its size from found.
  FreePicture(&picture);
  if (!fits) {
    *problem = "is " + *found + ", not the " + SizeText(entry.width, entry.height) +
               " the show draws it at; it is left out";
  }
  return fits;
}

// A 3DS scene through the show's reader, with the cameras the scenes draw through.
bool CheckModel(const DatafileEntry& entry, const std::vector<uint8_t>& bytes, std::string* found,
                std::string* problem) {
  Model* model = nullptr;
  const bool read = LoadModelFromMemory(model, bytes.data(), bytes.size());
  const int32_t error = read ? 0 : TakeModelError();
  // Counted before the model is freed. A failed read can leave a model behind, so freeing depends
  // on the pointer and not on the result of the read.
  const unsigned cameras = model != nullptr ? model->cameraCount : 0;
  if (model != nullptr) FreeModel(model);
  TakeModelError();
  const unsigned needed = Models[entry.model].cameras;
  *found = std::to_string(cameras) + (cameras == 1 ? " camera" : " cameras");
  if (!read) {
    *found = "unreadable";
    *problem = std::string("is no scene the show reads: ") + ModelErrorText(error);
    return false;
  }
  // More cameras than needed are accepted; only too few are a problem.
  if (cameras < needed) {
    *problem = "has " + std::to_string(cameras) + (cameras == 1 ? " camera" : " cameras") + "; the show draws through " +
               std::to_string(needed) + ", and what the missing ones would show is left out";
    return false;
  }
  return true;
}

// The module through vesper-play-module, which plays it with the show's own music
// layer and settings (the pack tool itself links no sound library).
bool CheckMusic(const std::vector<uint8_t>& bytes, std::string* found, std::string* problem) {
  char self[PATH_MAX];
  // readlink does not end the path with a zero byte, so one byte is held back for the terminator
  // set below.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    *found = "not checked";
    *problem = "cannot be played here: the pack tool cannot find its own folder";
    return false;
  }
  self[length] = '\0';
  // The player is looked for beside this program and by full path, since the current folder is the
  // work folder by now.
  const std::string player = (fs::path(self).parent_path() / "vesper-play-module").string();
  {
    // The block closes the stream, which writes out its buffer before the player opens the file.
    std::ofstream out("music.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The quotes keep a path with spaces in one piece. The player inherits the work folder, so the
  // bare name music.bin finds the file.
  const std::string command = "'" + player + "' music.bin --virtual 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  unsigned lastOrder = 0, lastRow = 0, highestOrder = 0;
  bool any = false;
  if (pipe != nullptr) {
    char line[128];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      unsigned long long sample = 0;
      unsigned order = 0, row = 0;
      // A line counts only if it begins with three numbers: "44100 2 16" is order 2, row 16. Other
      // output is passed over.
      if (std::sscanf(line, "%llu %u %u", &sample, &order, &row) == 3) {
        lastOrder = order;
        lastRow = row;
        // Kept apart from the last order because a module can jump backwards: one that plays
        // orders 0, 1, 5, 2 ends at 2 but did reach 5.
        if (order > highestOrder) highestOrder = order;
        any = true;
      }
    }
  }
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  std::remove("music.bin");
  // The shell gives 127 when it cannot find the program, so a status above 1 means that the module
  // was not judged, as does death by a signal. Status 0 without one position line tells nothing
  // either. Only status 1 is taken as a refusal of the module.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1 || (WEXITSTATUS(status) == 0 && !any)) {
    *found = "not checked";
    *problem = "cannot be played here: " + player + " did not run";
    return false;
  }
  if (WEXITSTATUS(status) == 1) {
    *found = "unreadable";
    *problem = "is no module the show can play; the show stops with \"Error in BASS_StreamCreateFile\"";
    return false;
  }
  const unsigned end = ShowEndOrder();
  // Reaching the order where the show ends is enough; the module need not play past it.
  if (highestOrder < end) {
    *found = "ends at " + std::to_string(lastOrder) + ":" + std::to_string(lastRow);
    *problem = "ends at order " + std::to_string(lastOrder) + ", row " + std::to_string(lastRow) +
               ", before order " + std::to_string(end) +
               ", where the show ends: the last scene would wait for Escape";
    return false;
  }
  *found = "reaches " + std::to_string(end);
  return true;
}

const char* ReaderName(EntryReader reader) {
  // There is no default case, so a compiler that checks switches over enums can point out a reader
  // without a name.
  switch (reader) {
    case EntryReader::Music: return "music";
    case EntryReader::Picture: return "picture";
    case EntryReader::Model: return "3D scene";
    case EntryReader::SceneTexture: return "texture";
  }
  return "";
}

}  // namespace

// Returns only when every entry passes. Each problem is collected first, so one run shows them all
// in the table and again as messages before the program fails.
void CheckDatafile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  Source source;
  if (fs::is_directory(status)) {
    // Made absolute because the current folder changes below, and a relative path would then lead
    // elsewhere.
    source.folder = fs::absolute(path).string();
  } else if (fs::is_regular_file(status)) {
    source.datafile = true;
  } else if (!fs::exists(status)) {
    FailPack("\"" + path + "\": no such file or directory");
  } else {
    FailPack("\"" + path + "\" is neither a datafile nor a folder");
  }
  if (source.datafile) {
    // Opened before the current folder changes, so a relative path still starts from the user's
    // folder. ReadEntry later extracts by name alone and relies on this archive being open.
    const Archive* archive = OpenDatafileArchive(path);
    if (ArchiveError != 0) FailPack("\"" + path + "\": " + DescribeListingFault(archive, ArchiveError));
  }
  if (mkdtemp(WorkFolder) == nullptr) FailPack(std::string("cannot make a temporary folder: ") + std::strerror(errno));
  WorkFolderMade = true;
  // Registered only after the flag is set and the folder made; exits before this point have
  // nothing to remove.
  std::atexit(RemoveWorkFolder);
  const fs::path before = fs::current_path();
  // The checks write entry.bin and music.bin by bare name, so from here on those files land in the
  // work folder.
  fs::current_path(WorkFolder);

  std::printf("%-10s %-28s %-9s %-14s %s\n", "status", "entry", "kind", "found", "must be / read by");
  std::vector<std::string> problems;
  for (const DatafileEntry& entry : DatafileEntries) {
    std::vector<uint8_t> bytes;
    std::string problem, found;
    bool ok = ReadEntry(source, entry.name, &bytes, &problem);
    if (!ok) {
      found = "missing";
    } else if (entry.reader == EntryReader::Music) {
      ok = CheckMusic(bytes, &found, &problem);
    } else if (entry.reader == EntryReader::Model) {
      ok = CheckModel(entry, bytes, &found, &problem);
    } else {
      // Pictures and scene textures are both TGA files and share this check.
      ok = CheckPicture(entry, bytes, &found, &problem);
    }
    const std::string needs = entry.width != 0 ? SizeText(entry.width, entry.height) + "; " : "";
    std::printf("%-10s %-28s %-9s %-14s %s%s\n", ok ? "ok" : "PROBLEM", entry.name, ReaderName(entry.reader),
                found.c_str(), needs.c_str(), entry.readBy);
    if (!ok) problems.push_back("\"" + std::string(entry.name) + "\" " + problem);
  }
  // Left before the program ends, so the work folder is not the current one when it is removed.
  fs::current_path(before);
  // Puts the whole table out before the first message on stderr, so the two do not mix when both
  // go to one terminal or file.
  std::fflush(stdout);
  if (problems.empty()) {
    std::printf("Every entry the show reads is present, readable and of the size it needs.\n");
    return;
  }
  for (const std::string& problem : problems) std::fprintf(stderr, "vesper-pack: %s\n", problem.c_str());
  FailPack(std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") +
           ": the show would leave something out or stop");
}
