#pragma once
// Named files over the disk and the open ZIP archives. A name is looked up first
// as an ordinary file on disk and only then among the entries of the archives, in
// the order they were opened. Archives are listed by walking their local headers;
// the central directory is never read. Failures are kept in ArchiveError instead
// of ending the program; only writing an extracted file (and the decoder's
// positioning in the archive file) ends it. Not re-entrant.
#include <cstdint>

#include "archive/archive_file.h"
#include "archive/inflate_range.h"

// Last error: 0, an errno value passed on as it is, or one of the codes below.
// Every operation but EntrySize clears it when it starts.
extern int32_t ArchiveError;

constexpr int32_t ArchiveErrorNotFound = 2;       // no such disk file or entry, or no archive open
constexpr int32_t ArchiveErrorNotOpen = 103;      // the entry or file is not open
constexpr int32_t ArchiveErrorNoMemory = 257;     // no room for an archive record, an open entry or an entry's content
constexpr int32_t ArchiveErrorBadHeader = 259;    // neither a local nor a central header where one was due
constexpr int32_t ArchiveErrorNameTooLong = 260;  // a name or extra field over 255 bytes
constexpr int32_t ArchiveErrorBadMethod = 264;    // neither stored (0) nor deflated (8)

constexpr uint32_t ArchiveMethodStored = 0;
constexpr uint32_t ArchiveMethodDeflated = 8;

// One local header of an archive, in file order. flags and crc32 are kept for the
// tools; the reader itself never checks them.
struct ArchiveEntry {
  char name[256];  // as stored, case and separators unchanged; may hold any byte
  uint32_t nameLength;
  uint32_t method;
  uint32_t flags;
  uint32_t crc32;
  uint32_t dataOffset;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  ArchiveEntry* next;
};

// Records stay registered until the process ends, closed or not.
struct Archive {
  ArchiveFile file;
  ArchiveEntry* firstEntry;
  ArchiveEntry* lastEntry;
  Archive* next;
};

// The state of one entry or disk file between EntryOpen and EntryClose.
struct OpenEntry {
  bool open;
  bool onDisk;
  int descriptor;  // the disk file
  uint32_t diskSize;
  const Archive* archive;
  uint32_t method;
  uint32_t dataOffset;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  uint32_t position;  // content bytes already delivered
};

// Opens, lists and registers an archive. None (null) when it cannot be opened or read
// (a folder, for one: ArchiveError holds the system's code) or there is no memory; an
// archive whose listing ended with an error is still returned and its entries before
// the error are usable.
Archive* ArchiveOpen(const char* path);
// The same for an archive held in memory; the bytes must stay valid until the archive
// is closed. label names it in messages.
Archive* ArchiveOpenMemory(const void* bytes, uint32_t size, const char* label);

// Copies the named file (disk first, then the archives) into outputName, replacing it.
// A name found nowhere, or a read that fails, still writes the file (zero bytes where
// nothing was read); ArchiveError then holds the first failure. An entry whose stated
// size its data cannot give (see EntrySizePossible) is not read at all: it gives an
// empty file and ArchiveErrorNoMemory.
void ArchiveExtract(const char* entryName, const char* outputName);

// What a code of ArchiveError means, worded to follow an entry's name in a message:
// "\"gfx/texts/echo.tga\" is not in the datafile". The text for a system's error code
// lives in a buffer that the next call reuses.
const char* ArchiveErrorText(int32_t code);

// Closes the archive's file; its names are still found but no longer readable.
void ArchiveClose(Archive* archive);

OpenEntry* EntryOpen(const char* name);
// Opens one listed entry directly, bypassing the disk and the name lookup (for tools
// that walk an archive's own list).
OpenEntry* EntryOpenListed(const Archive* archive, const ArchiveEntry* entry);
// The uncompressed size of an entry, the size of a disk file; 0 for none or a closed one.
uint32_t EntrySize(const OpenEntry* entry);
// False when an archive entry states a size its data cannot give: a ZIP64 marker
// (0xFFFFFFFF) in either size, a stored entry whose sizes differ or whose data runs
// past the end of the archive, an entry of any other method claiming more than 1032
// bytes (deflate's most) for each compressed byte the archive holds. True for empty
// entries and disk files.
bool EntrySizePossible(const OpenEntry* entry);
// Delivers up to count bytes from the current position and advances it.
uint32_t EntryRead(OpenEntry* entry, void* destination, uint32_t count);
void EntryClose(OpenEntry* entry);

// Closes and forgets every archive and open entry. The show never calls it (its
// records live until the end); tests and tools that start over do.
void ArchiveForgetAll();
