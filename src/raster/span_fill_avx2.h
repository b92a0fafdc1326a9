#pragma once
// The span filler's AVX2 form, in the one file built to use its instructions.
// FillSpans picks it once when the processor has AVX2; it fills and tests
// exactly the pixels FillSpansReadable does.
#include <cstdint>

#include "raster/span_edges.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__EMSCRIPTEN__) && defined(__GNUC__)
#define VESPER_SPAN_FILL_AVX2 1
// Eight pixels of a row at once; only for a processor with AVX2.
void FillSpansAvx2(SpanEdges& edges, const SpanGradients& gradients, int startRow, int endRow,
                   const uint32_t* texels, uint32_t* frameBuffer);
int SkipHiddenSpansAvx2(SpanEdges& edges, int32_t gradientZ, int startRow, int endRow);
#endif
