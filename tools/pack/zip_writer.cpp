/*
 * Builds a ZIP archive in memory, file by file. AddZipEntry appends a local header, the name and
 * the data to zip.bytes, and a matching record to zip.centralDirectory, which is kept apart
 * because a ZIP directory follows the file data. FinishZip joins the two and adds the end record,
 * so it is called once, after the last entry. The sizes and offsets written are 32 bits wide,
 * hence the 4 GiB checks.
 */
#include <zlib.h>

#include <ctime>
#include <utility>

#include "pack_tool.h"

#include "base/little_endian.h"
namespace {


// MS-DOS date (high half) and time (low half) in local time, as ZIP programs expect.
uint32_t DosDateTime(int64_t modifiedTime) {
  const std::time_t seconds = static_cast<std::time_t>(modifiedTime);
  std::tm local{};
  // A time that cannot be converted, or one before 1980, gets the earliest date the format has,
  // since the year field counts up from 1980.
  if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) return (1u << 21) | (1u << 16);  // 1980-01-01
  // The year field has seven bits: 207 - 80 = 127 is its largest value. Month, day and time are
  // kept as they are.
  if (local.tm_year > 207) local.tm_year = 207;
  const uint32_t date = (static_cast<uint32_t>(local.tm_year - 80) << 9) |
                        (static_cast<uint32_t>(local.tm_mon + 1) << 5) | static_cast<uint32_t>(local.tm_mday);
  // Two-second steps let the seconds fit five bits: 13:45:31 gives 13 << 11 | 45 << 5 | 15 =
  // 0x6DAF.
  const uint32_t time = (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
                        static_cast<uint32_t>(local.tm_sec / 2);
  return (date << 16) | time;
}

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& content) {
  z_stream stream{};
  // Negative window bits ask zlib for a bare deflate stream with a 32 KiB window and no zlib
  // header or checksum, which is the form a ZIP entry holds.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    FailPack("cannot start the deflate compressor (no memory)");
  }
  // With deflateBound's worst-case size as the buffer, a single deflate call with Z_FINISH can
  // take the whole input; the buffer is cut to the real length afterwards.
  std::vector<uint8_t> packed(deflateBound(&stream, static_cast<uLong>(content.size())));
  stream.next_in = const_cast<Bytef*>(content.data());
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  const int status = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  // Checked only after deflateEnd, so that the compressor's memory is released on failure too.
  if (status != Z_STREAM_END) FailPack("the deflate compressor failed");
  return packed;
}

}  // namespace

void AddZipEntry(ZipWriter& zip, const std::string& name, const std::vector<uint8_t>& content, uint32_t unixMode,
                 int64_t modifiedTime) {
  if (zip.entryCount == 0xFFFF) FailPack("more than 65535 files; a datafile's archive holds at most 65535");
  if (zip.bytes.size() > 0xFFFFFFFFu) FailPack("the archive passes 4 GiB, the most a ZIP archive can hold");

  std::vector<uint8_t> packed = content.empty() ? std::vector<uint8_t>() : RawDeflate(content);
  // Data that does not shrink is stored as it is, and so is a tie. The five bytes "hello" deflate
  // to seven, so they go in with method 0 and version 10 instead of 8 and 20.
  const bool deflated = !content.empty() && packed.size() < content.size();
  const std::vector<uint8_t>& data = deflated ? packed : content;
  const uint32_t method = deflated ? 8 : 0;
  const uint32_t versionNeeded = deflated ? 20 : 10;
  bool plainAscii = true;
  for (unsigned char c : name) plainAscii = plainAscii && c < 0x80;
  const uint32_t flags = plainAscii ? 0 : 0x0800;  // bit 11: the name is UTF-8
  const uint32_t dateTime = DosDateTime(modifiedTime);
  const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), content.data(), static_cast<uInt>(content.size())));
  // Taken before the local header is appended, because the directory record must point at that
  // header's first byte; the first entry gets 0.
  const uint32_t headerOffset = static_cast<uint32_t>(zip.bytes.size());

  std::vector<uint8_t>& local = zip.bytes;
  PutLe32(local, 0x04034B50);
  PutLe16(local, versionNeeded);
  PutLe16(local, flags);
  PutLe16(local, method);
  PutLe32(local, dateTime);
  PutLe32(local, crc);
  PutLe32(local, static_cast<uint32_t>(data.size()));
  PutLe32(local, static_cast<uint32_t>(content.size()));
  PutLe16(local, static_cast<uint32_t>(name.size()));
  PutLe16(local, 0);
  local.insert(local.end(), name.begin(), name.end());
  local.insert(local.end(), data.begin(), data.end());

  std::vector<uint8_t>& central = zip.centralDirectory;
  PutLe32(central, 0x02014B50);
  PutLe16(central, (3u << 8) | 20);  // made on Unix by a 2.0 writer, so the mode below counts
  PutLe16(central, versionNeeded);
  PutLe16(central, flags);
  PutLe16(central, method);
  PutLe32(central, dateTime);
  PutLe32(central, crc);
  PutLe32(central, static_cast<uint32_t>(data.size()));
  PutLe32(central, static_cast<uint32_t>(content.size()));
  PutLe16(central, static_cast<uint32_t>(name.size()));
  PutLe16(central, 0);  // extra field
  PutLe16(central, 0);  // comment
  PutLe16(central, 0);  // disk
  PutLe16(central, 0);  // internal attributes
  // The Unix mode belongs in the upper 16 bits: octal 100644 becomes 0x81A40000. The low half, the
  // DOS attributes, stays 0.
  PutLe32(central, unixMode << 16);
  PutLe32(central, headerOffset);
  central.insert(central.end(), name.begin(), name.end());
  ++zip.entryCount;
}

std::vector<uint8_t> FinishZip(ZipWriter& zip) {
  std::vector<uint8_t> archive = std::move(zip.bytes);
  const uint64_t directoryOffset = archive.size();
  // Keeping the sum within 32 bits also keeps the directory's offset and size within their own
  // fields below.
  if (directoryOffset + zip.centralDirectory.size() > 0xFFFFFFFFu) {
    FailPack("the archive passes 4 GiB, the most a ZIP archive can hold");
  }
  archive.insert(archive.end(), zip.centralDirectory.begin(), zip.centralDirectory.end());
  PutLe32(archive, 0x06054B50);
  PutLe16(archive, 0);
  PutLe16(archive, 0);
  // Written twice, as the entries on this disk and in total, which agree in a one-part archive.
  // One stored 5-byte file named "a" gives a directory at 36 (30 + 1 + 5) of 47 bytes, and 105
  // bytes with the 22-byte end record.
  PutLe16(archive, zip.entryCount);
  PutLe16(archive, zip.entryCount);
  PutLe32(archive, static_cast<uint32_t>(zip.centralDirectory.size()));
  PutLe32(archive, static_cast<uint32_t>(directoryOffset));
  PutLe16(archive, 0);
  return archive;
}
