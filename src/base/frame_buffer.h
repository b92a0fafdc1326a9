#pragma once
// The two frame-sized pixel buffers every drawing routine writes into.
// A pixel is 4 bytes: blue, green, red and a fourth byte that is never shown;
// as one 32-bit value blue is bits 0-7, green 8-15, red 16-23.
#include <cstdint>

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;
constexpr int FramePixels = FrameWidth * FrameHeight;
constexpr int FramePitch = FrameWidth * 4;
constexpr int FrameBytes = FramePixels * 4;

// Static, zero at start, rows top to bottom without padding.
extern uint32_t FrameBuffer[FramePixels];
// Same shape, never presented: source of the rotation-zoom scene and target of the ripple.
extern uint32_t WorkBuffer[FramePixels];

// Sets every byte of the frame buffer to value: 0 is the per-frame clear, 255 the white flash.
void FillFrame(uint8_t value);
// The same byte fill applied to the work buffer.
void FillWork(uint8_t value);
