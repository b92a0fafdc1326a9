#pragma once
// The floating-point stages of the rasteriser: the near-plane clip, the
// projection, the clip against the four screen edges and the conversion to
// the filler's integer vertex (where the image is mirrored left to right).
#include <cfloat>

#include "base/round_half_even.h"
#include "raster/clip_vertex.h"

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#include <emmintrin.h>
#endif

// Points with z >= 3.1 are in front of the near plane.
constexpr double NearPlane = 3.1;

// Clips the edges p0->p1, p1->p2, p2->p0 in that order; the result has 0, 3
// or 4 vertices (p1, p2, p0 for a triangle entirely in front).
void ClipTriangleNear(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2, NearPolygon& out);

// x and y replaced by round(x f / z + 160) and round(y f / z + 100), whole
// numbers stored as singles; z, u and v unchanged. Inline, like the conversion
// below: every vertex of every frame goes through them.
inline ClipVertex ProjectVertex(const ClipVertex& vertex, float f);

// Clips against x <= 319, x >= 0, y >= 0, y <= 199 in that order, in place.
// The polygon never grows past its slots: a vertex that would not fit is dropped.
void ClipPolygonToScreen(ScreenPolygon& polygon);

// x = round(319 - x), y = round(y), u and v = round(x 256) in their low 16
// bits, z = round(z x 65536) as a signed 32-bit value.
inline ScreenVertex ToScreenVertex(const ClipVertex& vertex);

namespace clipdetail {

// A projected coordinate: rounded half to even, kept inside the single range
// so that a vertex just in front of the plane cannot overflow the store.
inline float WholeSingle(double value) {
  value = RoundToWhole(value);
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

}  // namespace clipdetail

inline ClipVertex ProjectVertex(const ClipVertex& vertex, float f) {
  ClipVertex projected = vertex;
#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
  // Both divisions in one instruction: each lane rounds as its own division would.
  const __m128d scaled = _mm_mul_pd(_mm_set_pd(double(vertex.y), double(vertex.x)), _mm_set1_pd(double(f)));
  const __m128d screen = _mm_add_pd(_mm_div_pd(scaled, _mm_set1_pd(double(vertex.z))), _mm_set_pd(100.0, 160.0));
  projected.x = clipdetail::WholeSingle(_mm_cvtsd_f64(screen));
  projected.y = clipdetail::WholeSingle(_mm_cvtsd_f64(_mm_unpackhi_pd(screen, screen)));
#else
  projected.x = clipdetail::WholeSingle(double(vertex.x) * f / vertex.z + 160.0);
  projected.y = clipdetail::WholeSingle(double(vertex.y) * f / vertex.z + 100.0);
#endif
  return projected;
}

inline ScreenVertex ToScreenVertex(const ClipVertex& vertex) {
  // Rounded half to even as llrint does and, unlike a cast, defined for any
  // input; the narrowing keeps the low bits.
  ScreenVertex s;
  s.x = static_cast<uint16_t>(RoundToInt64(319.0 - vertex.x));
  s.y = static_cast<uint16_t>(RoundToInt64(double(vertex.y)));
  s.u = static_cast<uint16_t>(RoundToInt64(double(vertex.u) * 256.0));
  s.v = static_cast<uint16_t>(RoundToInt64(double(vertex.v) * 256.0));
  s.z = static_cast<int32_t>(RoundToInt64(double(vertex.z) * 65536.0));
  return s;
}
