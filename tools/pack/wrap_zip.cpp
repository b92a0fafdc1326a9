#include <cstring>

#include "base/file_io.h"
#include "archive/datafile.h"
#include "pack_tool.h"

// The archive goes in byte for byte; it is first listed and checked with the show's
// own reader, so that an archive the show cannot read is refused here rather than
// at start-up.
void WrapZip(const std::string& zipName, const std::string& outputName) {
  const char* name = zipName.c_str();
  std::FILE* file = OpenFileOrFail(name, "rb");
  const uint64_t size = FileSizeOrFail(file, name);
  CloseFileOrFail(file, name);
  if (size > DatafileCapacity - DatafileHeaderSize) {
    FailPack("\"" + zipName + "\" is " + std::to_string(size) + " bytes; its datafile would pass " +
             std::to_string(DatafileCapacity) + " bytes, the largest the show reads");
  }
  const std::vector<uint8_t> zip = ReadWholeFileOrFail(name);
  if (zip.size() >= 4 && std::memcmp(zip.data(), "PK\x05\x06", 4) == 0) {
    FailPack("\"" + zipName + "\" is an empty ZIP archive");
  }
  if (zip.size() < 4 || std::memcmp(zip.data(), "PK\x03\x04", 4) != 0) {
    FailPack("\"" + zipName + "\" is not a ZIP archive (it does not start with a local file header)");
  }

  const std::string fault = ShowReadingFault(zip);
  if (!fault.empty()) {
    FailPack("\"" + zipName + "\": " + fault + ", which the show cannot read; unpack the archive and pack its " +
             "folder instead (vesper-pack FOLDER " + outputName + ")");
  }
  WriteDatafile(outputName, zip);
}
