#pragma once
// The rows of a triangle: spans between a left and a right edge, affinely
// textured and depth-tested against DepthBuffer, in 16.16 fixed point. Within
// a row both end pixels are drawn; texture coordinates wrap every 256 texels.
#include <cstdint>

#include "raster/span_edges.h"

// Rows startRow up to endRow - 1 (at least one row), then the edges have
// moved past them. texels: 256 x 256 pixels; frameBuffer: 320 x 200 pixels.
void FillSpans(SpanEdges& edges, const SpanGradients& gradients, int startRow, int endRow,
               const uint32_t* texels, uint32_t* frameBuffer);

// The same, one pixel at a time as the steps are written out; the one above
// tests and writes several pixels of a row at once where the processor can.
void FillSpansReadable(SpanEdges& edges, const SpanGradients& gradients, int startRow, int endRow,
                       const uint32_t* texels, uint32_t* frameBuffer);

// FillSpans without writing anything, up to the first row that would write a
// pixel (some pixel of its span nearer than DepthBuffer): returns that row,
// with the edges moved on to it, or endRow with the edges past every row.
// Then FillSpans from there does what FillSpans from startRow would have.
// Any number of rows; of the gradients only depth's plays a part.
int SkipHiddenSpans(SpanEdges& edges, int32_t gradientZ, int startRow, int endRow);
int SkipHiddenSpansReadable(SpanEdges& edges, int32_t gradientZ, int startRow, int endRow);

// The forms of the span filler, by the pixels of a row each tests at once. All
// fill and test the same pixels; FillSpans and SkipHiddenSpans use the widest
// the build and the processor have (four with SSE2, eight with AVX2; one in
// WebAssembly).
enum class SpanFillerForm : uint8_t { OnePixel, FourPixels, EightPixels };
bool SpanFillerFormAvailable(SpanFillerForm form);
SpanFillerForm WidestSpanFillerForm();
// For tests and benchmarks: makes FillSpans and SkipHiddenSpans use form, or
// returns false and changes nothing when it is not available.
bool UseSpanFillerForm(SpanFillerForm form);
