#pragma once
// File steps that end the program with the run-time I/O error on any failure,
// so that callers never go on with a half-read or half-written file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// mode is an fopen mode ("rb", "wb", "ab").
std::FILE* OpenFileOrFail(const char* fileName, const char* mode);
// Reads exactly size bytes; a short read is a failure too.
void ReadFileOrFail(std::FILE* file, void* data, size_t size, const char* fileName);
void WriteFileOrFail(std::FILE* file, const void* data, size_t size, const char* fileName);
void CloseFileOrFail(std::FILE* file, const char* fileName);
// The size of an open file in bytes (the position is left at the start).
uint64_t FileSizeOrFail(std::FILE* file, const char* fileName);

// Whole-file helpers built from the steps above.
std::vector<uint8_t> ReadWholeFileOrFail(const char* fileName);
void WriteWholeFileOrFail(const char* fileName, const void* data, size_t size);

// Deletes a temporary file; a failure ends the program.
void DeleteTempFile(const char* fileName);
