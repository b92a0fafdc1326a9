/*
 * Defines both pixel buffers; a fill sets all 256000 bytes, so 255 makes every pixel 0xFFFFFFFF.
 */
#include "base/frame_buffer.h"

#include <cstring>

alignas(64) uint32_t FrameBuffer[FramePixels];
alignas(64) uint32_t WorkBuffer[FramePixels];

void FillFrame(uint8_t value) { std::memset(FrameBuffer, value, sizeof FrameBuffer); }

void FillWork(uint8_t value) { std::memset(WorkBuffer, value, sizeof WorkBuffer); }
