#pragma once
// Per-pixel depths of the nearest textured pixel drawn so far in the current
// 3D frame, index y x 320 + x, in 16.16 fixed point. 0xFFFFFFFF is farthest:
// scene rendering fills every byte with 0xFF before each frame; the
// rasteriser never clears it.
#include <cstdint>

#include "base/frame_buffer.h"

extern uint32_t DepthBuffer[FramePixels];

// Every entry to 0xFFFFFFFF.
void ClearDepthBuffer();
