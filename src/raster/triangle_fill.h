#pragma once
// The integer stage of the rasteriser: fills one screen triangle with an
// affine texture map, depth-tested against DepthBuffer, in 16.16 fixed point.
// The top row of a triangle is drawn and its bottom row is not; within a row
// both end pixels are drawn. Texture coordinates wrap every 256 texels.
#include <cstdint>

#include "raster/clip_vertex.h"

// The running values of the left and right edges of one part of a triangle,
// and what they add per row. Sums wrap as 32-bit two's-complement values.
struct SpanEdges {
  uint32_t leftX, leftU, leftV, leftZ, rightX;
  int32_t leftXStep, leftUStep, leftVStep, leftZStep, rightXStep;
};

// Per-pixel steps along a span, constant over a triangle.
struct SpanGradients {
  int32_t dU, dV, dZ;
};

// Rows startRow up to endRow - 1 (at least one row), then the edges have
// moved past them. texels: 256 x 256 pixels; frameBuffer: 320 x 200 pixels.
void FillSpans(SpanEdges& edges, const SpanGradients& gradients, int startRow, int endRow,
               const uint32_t* texels, uint32_t* frameBuffer);

// The same, one pixel at a time as the steps are written out; the one above
// tests and writes four pixels of a row at once where the processor can.
void FillSpansReadable(SpanEdges& edges, const SpanGradients& gradients, int startRow, int endRow,
                       const uint32_t* texels, uint32_t* frameBuffer);

// Draws the triangle a, b, c (any order). Vertices off the screen (only a
// caller that skipped the clipping makes them) draw nothing.
void FillTriangle(ScreenVertex a, ScreenVertex b, ScreenVertex c, const uint32_t* texels,
                  uint32_t* frameBuffer);
