#include "archive/datafile.h"

#include <cstring>

#include "base/file_io.h"
#include "base/io_error.h"
#include "archive/scramble.h"
#include "base/message.h"

namespace {
uint8_t DatafileBuffer[DatafileCapacity];
uint32_t DatafileSize;
}  // namespace

void UnpackDatafile(const char* datafileName, const char* outputName, WindowHandle owner) {
  std::FILE* file = OpenFileOrFail(datafileName, "rb");
  const uint64_t size = FileSizeOrFail(file, datafileName);
  // Reading only part of an oversized file would hand the archive reader a cut archive.
  if (size > DatafileCapacity) FailFile(datafileName, "larger than 10000000 bytes, the most a datafile may hold");
  DatafileSize = static_cast<uint32_t>(size);
  ReadFileOrFail(file, DatafileBuffer, DatafileSize, datafileName);
  CloseFileOrFail(file, datafileName);

  // A file too short for its header cannot be a datafile, whatever its first bytes are.
  const bool headerComplete = DatafileSize >= DatafileHeaderSize;
  if (!headerComplete || std::memcmp(DatafileBuffer, DatafileSignature, DatafileSignatureLength) != 0) {
    ShowMessage(owner, "Invalid Datafile!", nullptr, MessageIcon::None);
  }

  const uint32_t payloadSize = headerComplete ? DatafileSize - DatafileHeaderSize : 0;
  uint8_t* payload = DatafileBuffer + DatafileHeaderSize;
  for (uint32_t i = 0; i < payloadSize; ++i) payload[i] = UnscrambleByte(payload[i], i);

  WriteWholeFileOrFail(outputName, payload, payloadSize);
}
