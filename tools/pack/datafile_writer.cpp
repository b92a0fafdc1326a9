/*
 * Builds a datafile in memory, header first and then each payload byte scrambled by its position,
 * and writes it out in one step.
 */
#include <cstring>

#include "base/file_io.h"
#include "archive/datafile.h"
#include "archive/scramble.h"
#include "pack_tool.h"

namespace {
// Bytes 13 to 31 are not read by the show; ours say who wrote the file.
constexpr char HeaderTail[] = " vesper-pack 1.0\r\n\x1a";
// Signature and tail must fill the header exactly: 13 + 19 = 32. The - 1 leaves out the
// terminating zero.
static_assert(sizeof HeaderTail - 1 == DatafileHeaderSize - DatafileSignatureLength);
}  // namespace

void WriteDatafile(const std::string& outputName, const std::vector<uint8_t>& payload) {
  if (payload.size() > DatafileCapacity - DatafileHeaderSize) {
    FailPack("\"" + outputName + "\" would be " + std::to_string(payload.size() + DatafileHeaderSize) +
             " bytes; the show reads datafiles of at most " + std::to_string(DatafileCapacity) + " bytes");
  }
  std::vector<uint8_t> datafile(DatafileHeaderSize + payload.size());
  std::memcpy(datafile.data(), DatafileSignature, DatafileSignatureLength);
  std::memcpy(datafile.data() + DatafileSignatureLength, HeaderTail, sizeof HeaderTail - 1);
  for (size_t i = 0; i < payload.size(); ++i) {
    // The position counts from the start of the payload, so the byte at file offset 32 is
    // scrambled with 0.
    datafile[DatafileHeaderSize + i] = ScrambleByte(payload[i], static_cast<uint32_t>(i));
  }
  WriteWholeFileOrFail(outputName.c_str(), datafile.data(), datafile.size());
}
