#pragma once
// Inside the display layer only: the memory surface shared by the headless and faulty backends.
#include <cstdint>

#include "display/display_device.h"

// A surface of width x height at bitsPerPixel (32, 24 or 16), rows the pitch of the settings apart.
bool SetHeadlessSurface(uint16_t width, uint16_t height, uint8_t bitsPerPixel);
// The colour masks a mode of depth (32, 24, 16 or 15) reports.
void HeadlessMasks(uint8_t depth, uint32_t* red, uint32_t* green, uint32_t* blue);
bool CreateHeadlessWindow(WindowRecord* window);
bool LockHeadlessSurface(SurfaceLock* lock);
bool ShowHeadlessSurface();
// No surface and no frame presented, as at start.
void ResetHeadlessSurface();
