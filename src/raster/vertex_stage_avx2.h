#pragma once
// The vertex stage's AVX2 form, in the one file built to use its instructions.
// The stage picks it once when the processor has AVX2; it gives exactly the bits
// of the one-vertex form.
#include "raster/clip_vertex.h"
#include "raster/math3d.h"
#include "raster/textured_triangle.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__EMSCRIPTEN__) && defined(__GNUC__)
#define VESPER_VERTEX_STAGE_AVX2 1
// Four vertices at a time, the last count % 4 one at a time; only for a
// processor with AVX2.
void TransformVerticesAvx2(const Matrix4& m, const ClipVertex* in, ClipVertex* out, int count);
void PrepareVerticesAvx2(const Matrix4& m, const ClipVertex* in, int count, float f, PreparedVertex* out);
#endif
