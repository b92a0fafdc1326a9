/*
 * Turns a datafile back into a plain archive in a temporary file, opens that with the archive
 * reader, and words the reader's faults for messages. The temporary name and its flag are shared
 * with two clean-up routines, one for a normal exit and one for EndProgram. OpenDatafileArchive
 * sets them up before unpacking, so that a failure from then on removes the file too.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_io.h"
#include "base/program_end.h"
#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "pack_tool.h"

namespace {

// A writable array, because mkstemp replaces the six X in place. The pattern is then used up, so
// it serves one OpenDatafileArchive call per run.
char TemporaryArchive[] = "/tmp/vesper-pack-XXXXXX";
// Set once the name above belongs to a file we created; until then there is nothing to unlink.
bool TemporaryArchiveMade = false;

void RemoveTemporaryArchive() {
  if (TemporaryArchiveMade) unlink(TemporaryArchive);
}

// A failed file step ends the program through EndProgram, which runs no atexit handlers.
[[noreturn]] void RemoveTemporaryArchiveAndEnd(int status) {
  RemoveTemporaryArchive();
  // _Exit need not flush open streams, so it is done here.
  std::fflush(nullptr);
  std::_Exit(status);
}

const ArchiveEntry* LastEntry(const Archive* archive) { return archive != nullptr ? archive->lastEntry : nullptr; }

}  // namespace

std::string QuoteEntryName(const char* name, uint32_t length) {
  std::string quoted = "\"";
  for (uint32_t i = 0; i < length; ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and count as control characters.
    // They pass unchanged, which keeps UTF-8 names readable; a tab becomes \x09.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

std::string MethodName(uint32_t method) {
  if (method == ArchiveMethodStored) return "stored";
  if (method == ArchiveMethodDeflated) return "deflated";
  return "method " + std::to_string(method);
}

std::string DescribeListingFault(const Archive* archive, int32_t error) {
  const ArchiveEntry* last = LastEntry(archive);
  const std::string after = last != nullptr ? " after entry " + QuoteEntryName(last->name, last->nameLength) : " at its start";
  if (error == ArchiveErrorBadHeader) {
    // Flag bit 3 says that the sizes follow the data. With a size of 0 in the local header the
    // reader looks for the next header where the data begins, so the fault shows up after this
    // entry.
    if (last != nullptr && (last->flags & 0x0008) != 0 && last->compressedSize == 0) {
      return "entry " + QuoteEntryName(last->name, last->nameLength) +
             " keeps its sizes in a data descriptor after its data, which the show's reader cannot step over; "
             "make the archive with the sizes in the local headers (zip from files, not from a pipe)";
    }
    if (last == nullptr) return "the archive does not start with a ZIP local header";
    return "the archive is cut short or damaged" + after;
  }
  if (error == ArchiveErrorNameTooLong) return "an entry name or extra field is longer than 255 bytes" + after;
  if (error > 0) return std::string("cannot read the archive: ") + std::strerror(error);
  return "the archive cannot be listed (error " + std::to_string(error) + ")";
}

Archive* OpenDatafileArchive(const std::string& datafileName) {
  const char* name = datafileName.c_str();
  std::FILE* file = OpenFileOrFail(name, "rb");
  const uint64_t size = FileSizeOrFail(file, name);
  if (size > DatafileCapacity) {
    FailPack("\"" + datafileName + "\" is " + std::to_string(size) + " bytes; the show reads datafiles of at most " +
             std::to_string(DatafileCapacity) + " bytes");
  }
  char header[DatafileHeaderSize];
  const bool complete = size >= DatafileHeaderSize && std::fread(header, 1, sizeof header, file) == sizeof header;
  CloseFileOrFail(file, name);
  // The order matters: header is filled only when complete is true, and || skips the comparison
  // otherwise.
  if (!complete || std::memcmp(header, DatafileSignature, DatafileSignatureLength) != 0) {
    FailPack("\"" + datafileName + "\" is not a datafile (it does not start with \"TallowcaskPak\" and a 32-byte header)");
  }

  const int descriptor = mkstemp(TemporaryArchive);
  if (descriptor < 0) FailPack(std::string("cannot make a temporary file: ") + std::strerror(errno));
  // Only the reserved name is needed, as UnpackDatafile and ArchiveOpen take paths.
  close(descriptor);
  TemporaryArchiveMade = true;
  std::atexit(RemoveTemporaryArchive);
  // Both registrations are needed: atexit covers FailPack and the return from main, the hook
  // covers failed file steps.
  SetProgramEndHook(RemoveTemporaryArchiveAndEnd);

  UnpackDatafile(name, TemporaryArchive, nullptr);
  Archive* archive = ArchiveOpen(TemporaryArchive);
  // Only a null archive fails here. A listing that stopped early is still returned, with
  // ArchiveError left for the caller to read at once.
  if (archive == nullptr) FailPack(std::string("cannot open the unpacked archive: ") + std::strerror(ArchiveError));
  return archive;
}
