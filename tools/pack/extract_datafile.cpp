/*
 * Unpacks a datafile by walking its linked list of entries twice: the first walk refuses bad
 * names, the second makes folders and writes files. Each entry is decoded whole into memory and
 * reaches the disk once its size and CRC-32 have matched. A failure ends the program, so files
 * written for earlier entries stay. Error codes arrive through the global ArchiveError, which has
 * to be read before another archive call can change it.
 */
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "base/file_io.h"
#include "archive/archive_reader.h"
#include "pack_tool.h"

namespace fs = std::filesystem;

namespace {

// DEFLATE cannot expand data by more than about 1032 to 1; a larger claim is damage.
constexpr uint64_t LargestDeflateRatio = 1032;

// The path below the folder for an entry name, with "\" taken as "/"; empty when the
// name would leave the folder (absolute, "..", a drive) or holds a zero byte.
std::string SafeRelativePath(const ArchiveEntry& entry) {
  // Built from the stored length, not up to a terminator, so that a zero byte inside the name is
  // seen by the next check.
  std::string path(entry.name, entry.nameLength);
  if (path.empty() || path.find('\0') != std::string::npos) return "";
  for (char& c : path) c = c == '\\' ? '/' : c;
  if (path[0] == '/' || (path.size() >= 2 && path[1] == ':')) return "";
  size_t start = 0;
  // Compares whole components: "a/../b" is refused at its second one, while "a..b" passes. With a
  // trailing "/" the last round looks at an empty component, which is allowed.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return "";
    start = end + 1;
  }
  return path;
}

// Positive codes are errno values; the negative ones belong to the decoder and the archive reader.
std::string ReadFailure(int32_t error) {
  if (error == -2) return "its compressed data ends before the final block";
  if (error == -3) return "its compressed data is invalid";
  if (error == -4) return "no memory to decode it";
  if (error == ArchiveErrorBadMethod) return "its compression method is neither stored nor deflated";
  if (error > 0) return std::string("cannot read it: ") + std::strerror(error);
  return "cannot read it (error " + std::to_string(error) + ")";
}

// Makes the key for spotting duplicates, not a name on disk. Since SafeRelativePath has already
// turned the separators, "Data\a.tga" and "DATA/A.TGA" share one key. Letters outside ASCII keep
// their case.
std::string NormalisedName(const std::string& path) {
  std::string name = path;
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

void ExtractEntry(const Archive* archive, const ArchiveEntry& entry, const fs::path& target, const std::string& label) {
  const uint64_t size = entry.uncompressedSize;
  if (entry.method == ArchiveMethodStored && size != entry.compressedSize) {
    FailPack(label + " is stored with " + std::to_string(entry.compressedSize) + " bytes but claims " +
             std::to_string(size));
  }
  // Checked before the buffer below is allocated, so that a tiny entry cannot demand gigabytes.
  // For 10 compressed bytes the limit is 10 * 1032 + 1024 = 11344; the constant's type makes the
  // product 64 bits wide.
  if (entry.method == ArchiveMethodDeflated && size > entry.compressedSize * LargestDeflateRatio + 1024) {
    FailPack(label + " claims " + std::to_string(size) + " bytes from " + std::to_string(entry.compressedSize) +
             " compressed bytes, more than deflate can produce");
  }
  std::vector<uint8_t> content(size);
  OpenEntry* open = EntryOpenListed(archive, &entry);
  if (open == nullptr) FailPack(label + ": " + ReadFailure(ArchiveError));
  const uint32_t delivered = EntryRead(open, content.data(), entry.uncompressedSize);
  // Copied before EntryClose, so that the report does not depend on what closing does to
  // ArchiveError.
  const int32_t readError = ArchiveError;
  EntryClose(open);
  if (readError != 0) FailPack(label + ": " + ReadFailure(readError));
  if (delivered != size) {
    FailPack(label + " holds only " + std::to_string(delivered) + " of its " + std::to_string(size) + " bytes");
  }
  // The inner call yields zlib's starting value. An empty entry gives 0, the CRC-32 of no data,
  // and size fits uInt because it came from a 32-bit field.
  const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), content.data(), static_cast<uInt>(size)));
  if (crc != entry.crc32) FailPack(label + " does not match its CRC-32; the datafile is damaged");

  const std::string path = target.string();
  WriteWholeFileOrFail(path.c_str(), content.data(), content.size());
}

}  // namespace

void ExtractDatafile(const std::string& datafileName, const std::string& directory) {
  const Archive* archive = OpenDatafileArchive(datafileName);
  // An incomplete listing is refused outright, before the folder is touched.
  if (ArchiveError != 0) FailPack("\"" + datafileName + "\": " + DescribeListingFault(archive, ArchiveError));

  // Every name is checked before anything is written.
  for (const ArchiveEntry* entry = archive->firstEntry; entry != nullptr; entry = entry->next) {
    if (SafeRelativePath(*entry).empty()) {
      FailPack("\"" + datafileName + "\": refusing entry " + QuoteEntryName(entry->name, entry->nameLength) +
               ", whose name would leave the folder \"" + directory + "\"");
    }
  }

  std::set<std::string> written;
  uint32_t count = 0;
  for (const ArchiveEntry* entry = archive->firstEntry; entry != nullptr; entry = entry->next) {
    const std::string relative = SafeRelativePath(*entry);
    const std::string label = "\"" + datafileName + "\": entry " + QuoteEntryName(entry->name, entry->nameLength);
    // The show finds the first of several entries that differ only in case or separator.
    if (!written.insert(NormalisedName(relative)).second) {
      std::fprintf(stderr, "vesper-pack: note: skipped %s, the show reads an earlier entry of that name\n",
                   QuoteEntryName(entry->name, entry->nameLength).c_str());
      continue;
    }
    // An absolute right-hand path would replace the folder here instead of extending it, which is
    // why SafeRelativePath refuses one.
    const fs::path target = fs::path(directory) / relative;
    std::error_code error;
    // A trailing "/" marks a folder entry, which has no content to write and is not counted. The
    // first walk has ruled out empty names, so back() is valid.
    if (relative.back() == '/') {
      fs::create_directories(target, error);
      if (error) FailPack("cannot make the folder \"" + target.string() + "\": " + error.message());
      continue;
    }
    // An archive need not hold entries for its folders, so the parents are made for each file;
    // existing ones are no error.
    fs::create_directories(target.parent_path(), error);
    if (error) FailPack("cannot make the folder \"" + target.parent_path().string() + "\": " + error.message());
    ExtractEntry(archive, *entry, target, label);
    ++count;
  }
  std::printf("%u %s written below \"%s\"\n", count, count == 1 ? "file" : "files", directory.c_str());
}
