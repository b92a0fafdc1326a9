#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/file_io.h"
#include "archive/datafile.h"
#include "pack_tool.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t LongestEntryName = 255;

struct PackedFile {
  std::string name;  // relative to the folder, with "/"
  fs::path path;
};

// Every regular file below the folder (links to files count, links to folders are
// not followed), in name order so that the same folder packs to the same archive.
std::vector<PackedFile> CollectFiles(const fs::path& directory, const fs::path& outputName) {
  std::vector<PackedFile> files;
  std::error_code error;
  fs::recursive_directory_iterator walk(directory, error);
  if (error) FailPack("cannot read the folder \"" + directory.string() + "\": " + error.message());
  for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    if (error) break;
    if (!walk->is_regular_file(error)) continue;
    std::error_code same;
    if (fs::equivalent(walk->path(), outputName, same)) continue;  // an earlier output inside the folder
    files.push_back({walk->path().lexically_relative(directory).generic_string(), walk->path()});
  }
  if (error) FailPack("cannot read below the folder \"" + directory.string() + "\": " + error.message());
  std::sort(files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b) { return a.name < b.name; });
  return files;
}

}  // namespace

void PackDirectory(const std::string& directory, const std::string& outputName) {
  const std::vector<PackedFile> files = CollectFiles(directory, outputName);
  if (files.empty()) FailPack("the folder \"" + directory + "\" holds no files");

  ZipWriter zip;
  for (const PackedFile& file : files) {
    const std::string shown = file.path.string();
    if (file.name.size() > LongestEntryName) {
      FailPack("\"" + shown + "\": its entry name \"" + file.name + "\" is " + std::to_string(file.name.size()) +
               " bytes; entry names may have at most 255");
    }
    struct stat status;
    if (stat(shown.c_str(), &status) != 0) FailPack("cannot read \"" + shown + "\"");
    // 0xFFFFFFFF itself marks ZIP64 sizes, which the show does not read.
    if (static_cast<uint64_t>(status.st_size) >= 0xFFFFFFFFu) {
      FailPack("\"" + shown + "\" is " + std::to_string(status.st_size) +
               " bytes; a datafile's archive holds files of at most 4294967294 bytes");
    }
    const std::vector<uint8_t> content = ReadWholeFileOrFail(shown.c_str());
    AddZipEntry(zip, file.name, content, S_IFREG | (status.st_mode & 0777), status.st_mtime);
    if (zip.bytes.size() + zip.centralDirectory.size() + 22 > DatafileCapacity - DatafileHeaderSize) {
      FailPack("\"" + outputName + "\" would pass " + std::to_string(DatafileCapacity) +
               " bytes, the largest datafile the show reads, at \"" + shown + "\"");
    }
  }
  // What we made is checked as any archive is, so that no datafile we write fails at start-up.
  const std::vector<uint8_t> archive = FinishZip(zip);
  const std::string fault = ShowReadingFault(archive);
  if (!fault.empty()) FailPack("the archive made from \"" + directory + "\" cannot be read by the show: " + fault);
  WriteDatafile(outputName, archive);
}
