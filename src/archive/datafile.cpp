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

DatafilePayload UnpackDatafileInMemory(uint8_t* datafile, uint32_t size) {
  // A file too short for its header cannot be a datafile, whatever its first bytes are.
  const bool headerComplete = size >= DatafileHeaderSize;
  const bool signatureValid = headerComplete && std::memcmp(datafile, DatafileSignature, DatafileSignatureLength) == 0;
  const uint32_t payloadSize = headerComplete ? size - DatafileHeaderSize : 0;
  uint8_t* payload = datafile + (headerComplete ? DatafileHeaderSize : 0);
  for (uint32_t i = 0; i < payloadSize; ++i) payload[i] = UnscrambleByte(payload[i], i);
  return {payload, payloadSize, signatureValid};
}

void UnpackDatafile(const char* datafileName, const char* outputName, WindowHandle owner) {
  std::FILE* file = OpenFileOrFail(datafileName, "rb");
  const uint64_t size = FileSizeOrFail(file, datafileName);
  // Reading only part of an oversized file would hand the archive reader a cut archive.
  if (size > DatafileCapacity) FailFile(datafileName, "larger than 10000000 bytes, the most a datafile may hold");
  DatafileSize = static_cast<uint32_t>(size);
  ReadFileOrFail(file, DatafileBuffer, DatafileSize, datafileName);
  CloseFileOrFail(file, datafileName);

  const DatafilePayload payload = UnpackDatafileInMemory(DatafileBuffer, DatafileSize);
  if (!payload.signatureValid) ShowMessage(owner, "Invalid Datafile!", nullptr, MessageIcon::None);
  WriteWholeFileOrFail(outputName, payload.bytes, payload.size);
}
