#pragma once
// What the span fillers step down a triangle's rows: its edges and gradients.
#include <cstdint>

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
