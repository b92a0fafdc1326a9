#pragma once
// The steps of vesper-pack. Every failure is one line on standard error and a
// non-zero exit status: 1 for bad input, 2 for a failing file operation.
#include <cstdint>
#include <string>
#include <vector>

struct Archive;

constexpr int PackFailureStatus = 1;

// "vesper-pack: MESSAGE" on standard error, then exit with PackFailureStatus.
[[noreturn]] void FailPack(const std::string& message);

// A ZIP archive built in memory: local headers and data, then the central directory.
struct ZipWriter {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> centralDirectory;
  uint32_t entryCount = 0;
};
// Deflates content, or stores it where deflate does not make it smaller.
void AddZipEntry(ZipWriter& zip, const std::string& name, const std::vector<uint8_t>& content,
                 uint32_t unixMode, int64_t modifiedTime);
// Appends the central directory and its end record; the writer is spent afterwards.
std::vector<uint8_t> FinishZip(ZipWriter& zip);

// Signature, our 19 header bytes and the scrambled payload.
void WriteDatafile(const std::string& outputName, const std::vector<uint8_t>& payload);

// Why the show's reader cannot read every entry of a ZIP archive held in memory
// (encryption, data descriptors, ZIP64 sizes, other methods, impossible sizes, a
// listing that stops before the central directory); empty when it can.
std::string ShowReadingFault(const std::vector<uint8_t>& zip);

void PackDirectory(const std::string& directory, const std::string& outputName);
void WrapZip(const std::string& zipName, const std::string& outputName);

// Checks that the file is a datafile, unscrambles it into a temporary file (removed
// at exit) and opens that with the show's archive reader. ArchiveError tells whether
// the listing ran to the central directory.
Archive* OpenDatafileArchive(const std::string& datafileName);
// Why a listing stopped before the central directory, for error code error.
std::string DescribeListingFault(const Archive* archive, int32_t error);
std::string MethodName(uint32_t method);
// The entry name as text for messages, with unprintable bytes escaped.
std::string QuoteEntryName(const char* name, uint32_t length);

void ListDatafile(const std::string& datafileName);
// Every entry the show reads, checked in a datafile or a folder; exits 1 with each
// problem named when the show would leave anything out or stop.
void CheckDatafile(const std::string& datafileOrFolder);
// The show's entries as a Markdown table (entry, kind, size, read by), in loading order.
void PrintEntryTable();
// The show's scenes as a Markdown table: for the guide (orders, what is drawn from
// which entries, flashes and timing) or short, for the README (what it draws, pacing).
enum class SceneTableStyle { Guide, Short };
void PrintSceneTable(SceneTableStyle style);
void ExtractDatafile(const std::string& datafileName, const std::string& directory);
