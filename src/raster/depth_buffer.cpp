/*
 * Holds the depths every span filler shares and resets them bytewise.
 */
#include "raster/depth_buffer.h"

#include <cstring>

uint32_t DepthBuffer[FramePixels];

void ClearDepthBuffer() { std::memset(DepthBuffer, 0xFF, sizeof DepthBuffer); }
