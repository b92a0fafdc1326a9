#pragma once
// Writes pictures (or the frame buffer seen as one) as 8-bit RGB PNG files for our tools.
#include "formats/picture.h"

// The fourth byte of each pixel is dropped. Any file or encoder failure ends
// the program with the run-time I/O error.
void WritePng(const char* fileName, const Picture& picture);
