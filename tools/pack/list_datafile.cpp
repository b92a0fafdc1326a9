/*
 * Prints the entries of a datafile as a table, keeping a listing error until the end so that a
 * damaged archive still shows what was read.
 */
#include <cstdio>

#include "archive/archive_reader.h"
#include "pack_tool.h"

void ListDatafile(const std::string& datafileName) {
  const Archive* archive = OpenDatafileArchive(datafileName);
  const int32_t listingError = ArchiveError;
  std::printf("%-10s %12s %12s  %s\n", "method", "compressed", "size", "name");
  uint32_t count = 0;
  for (const ArchiveEntry* entry = archive->firstEntry; entry != nullptr; entry = entry->next) {
    // The precision bounds the name by its stored length, so it needs no terminating zero.
    std::printf("%-10s %12u %12u  %.*s\n", MethodName(entry->method).c_str(), entry->compressedSize,
                entry->uncompressedSize, static_cast<int>(entry->nameLength), entry->name);
    ++count;
  }
  std::printf("%u %s\n", count, count == 1 ? "entry" : "entries");
  if (listingError != 0) FailPack("\"" + datafileName + "\": " + DescribeListingFault(archive, listingError));
}
