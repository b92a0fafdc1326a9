#pragma once
// "Vesper.dat": a 32-byte header that starts with a plain signature, followed by
// a ZIP archive whose bytes are scrambled by position (see scramble.h).
#include <cstdint>

#include "base/window_handle.h"

constexpr char DatafileSignature[] = "TallowcaskPak";
constexpr uint32_t DatafileSignatureLength = 13;
constexpr uint32_t DatafileHeaderSize = 32;
// The static buffer holds the whole datafile, so this is the largest datafile there is.
constexpr uint32_t DatafileCapacity = 10000000;

// Reads the whole datafile, checks its signature, unscrambles the payload and
// writes it to outputName. A wrong signature shows "Invalid Datafile!" (owned by
// owner) and the payload is written all the same. A file shorter than the header
// counts as a wrong signature and gives an empty output; a file larger than
// DatafileCapacity, or any failing file step, is a run-time I/O error.
void UnpackDatafile(const char* datafileName, const char* outputName, WindowHandle owner);

// The same steps over a datafile held in memory, which is unscrambled in place: the
// payload is the archive that UnpackDatafile writes out. A datafile shorter than its
// header has an empty payload and counts as having a wrong signature.
struct DatafilePayload {
  uint8_t* bytes;
  uint32_t size;
  bool signatureValid;
};
DatafilePayload UnpackDatafileInMemory(uint8_t* datafile, uint32_t size);
