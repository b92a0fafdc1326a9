#pragma once
// Raw frames for a closer look: presented frames A to B as DIR/frame_NNNNNN.raw,
// each the 256000 bytes of the frame buffer as presented.
#include <cstdint>
#include <string>

// Makes the folder when it is missing (not its parents). False with the reason in *error.
bool StartFrameDump(const std::string& folder, uint64_t first, uint64_t last, std::string* error);
// Writes the frame when its number is in the range.
bool DumpFrame(uint64_t number, const uint32_t* frameBuffer, std::string* error);
uint64_t FramesDumped();
