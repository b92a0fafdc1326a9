#pragma once
// A mesh's vertices a whole object at a time: taken through a matrix, and made
// ready for the triangles that share them. Each result is exactly what the
// one-vertex functions give (TransformPoint, PrepareVertex); where the processor
// has AVX2, four vertices go through every step at once.
#include <cstdint>

#include "raster/clip_vertex.h"
#include "raster/math3d.h"
#include "raster/textured_triangle.h"

// out[k] = (TransformPoint(m, in[k]'s x, y, z), in[k].u, in[k].v) for k < count.
// in and out may be the same array, not otherwise overlapping ones.
void TransformVertices(const Matrix4& m, const ClipVertex* in, ClipVertex* out, int count);

// For k < count: p = TransformPoint(m, in[k]'s x, y, z), with a depth whose size
// is under 1 taken as 1 (depths near the eye are clamped before the rasteriser's
// own near clip), then PrepareVertex((p, in[k].u, in[k].v), f, out[k]).
void PrepareVertices(const Matrix4& m, const ClipVertex* in, int count, float f, PreparedVertex* out);

// The forms, by the vertices each takes at once. Both give the same bits; the
// functions above use the widest the build and the processor have.
enum class VertexStageForm : uint8_t { OneVertex, FourVertices };
bool VertexStageFormAvailable(VertexStageForm form);
// For tests and benchmarks: makes the functions above use form, or returns
// false and changes nothing when it is not available.
bool UseVertexStageForm(VertexStageForm form);
VertexStageForm WidestVertexStageForm();
