#include "raster/triangle_fill.h"

#include <initializer_list>
#include <utility>

#include "raster/depth_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// 32-bit shift and difference that wrap instead of overflowing.
int32_t Shl16(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) << 16); }
int32_t Diff(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Steps of an edge from p to q over rows rows (> 0): signed divisions truncating toward zero.
int32_t XStep(const ScreenVertex& p, const ScreenVertex& q, int32_t rows) {
  return Shl16(int32_t(q.x) - int32_t(p.x)) / rows;
}

void SetLeftSteps(SpanEdges& e, const ScreenVertex& p, const ScreenVertex& q, int32_t rows) {
  e.leftXStep = XStep(p, q, rows);
  e.leftUStep = Shl16(int32_t(q.u) - int32_t(p.u)) / rows;
  e.leftVStep = Shl16(int32_t(q.v) - int32_t(p.v)) / rows;
  e.leftZStep = Diff(q.z, p.z) / rows;
}

// Both edges start at left top vertex l (and right top vertex r).
void StartEdges(SpanEdges& e, const ScreenVertex& l, const ScreenVertex& r) {
  e.leftX = uint32_t(l.x) << 16;
  e.rightX = uint32_t(r.x) << 16;
  e.leftU = uint32_t(l.u) << 16;
  e.leftV = uint32_t(l.v) << 16;
  e.leftZ = static_cast<uint32_t>(l.z);
}

// Gradients along a horizontal edge from l to r, W = r.x - l.x > 0.
SpanGradients EdgeGradients(const ScreenVertex& l, const ScreenVertex& r) {
  const int32_t width = int32_t(r.x) - int32_t(l.x);
  return {Shl16(int32_t(r.u) - int32_t(l.u)) / width, Shl16(int32_t(r.v) - int32_t(l.v)) / width,
          Diff(r.z, l.z) / width};
}

// The per-triangle division by the middle row's width, which may be -1:
// done wide and narrowed, so that no quotient traps.
int32_t WideQuotient(int64_t numerator, int32_t divisor) { return static_cast<int32_t>(numerator / divisor); }

}  // namespace

void FillSpansReadable(SpanEdges& e, const SpanGradients& g, int startRow, int endRow, const uint32_t* texels,
               uint32_t* frameBuffer) {
  const uint32_t dU = static_cast<uint32_t>(g.dU), dV = static_cast<uint32_t>(g.dV),
                 dZ = static_cast<uint32_t>(g.dZ);
  int y = startRow;
  do {
    uint32_t x = e.leftX >> 16;
    uint32_t last = e.rightX >> 16;
    // Edges between on-screen vertices stay on the screen; the test keeps a
    // caller's stray values from reaching outside the buffers.
    if (x < FrameWidth && y >= 0 && y < FrameHeight) {
      if (last >= FrameWidth) last = FrameWidth - 1;
      uint32_t* pixels = frameBuffer + y * FrameWidth;
      uint32_t* depths = DepthBuffer + y * FrameWidth;
      uint32_t u = e.leftU, v = e.leftV, z = e.leftZ;
      do {
        if (depths[x] > z) {
          pixels[x] = texels[((v >> 8) & 0xFF00) | ((u >> 16) & 0xFF)];
          depths[x] = z;
        }
        u += dU;
        v += dV;
        z += dZ;
        ++x;
      } while (x <= last);
    }
    e.leftX += static_cast<uint32_t>(e.leftXStep);
    e.leftU += static_cast<uint32_t>(e.leftUStep);
    e.leftV += static_cast<uint32_t>(e.leftVStep);
    e.leftZ += static_cast<uint32_t>(e.leftZStep);
    e.rightX += static_cast<uint32_t>(e.rightXStep);
    ++y;
  } while (y < endRow);
}

namespace {

// One row's pixels x to last (at least one), depth-tested.
inline void FillRow(uint32_t* pixels, uint32_t* depths, uint32_t x, uint32_t last, uint32_t u, uint32_t v,
                    uint32_t z, uint32_t dU, uint32_t dV, uint32_t dZ, const uint32_t* texels) {
#if defined(__SSE2__)
  // Four pixels at once: the pixels of a row are distinct, so their tests and
  // writes do not depend on each other. Every texel is fetched (its index is
  // always inside the texture) and only the pixels that pass are written.
  if (last >= x + 3) {
    // start + k step for k = 0..3, wrapping as the running sums do.
    auto lanes = [](uint32_t start, uint32_t step) {
      return _mm_add_epi32(_mm_set1_epi32(static_cast<int>(start)),
                           _mm_set_epi32(static_cast<int>(3 * step), static_cast<int>(2 * step), static_cast<int>(step), 0));
    };
    __m128i lu = lanes(u, dU), lv = lanes(v, dV), lz = lanes(z, dZ);
    const __m128i stepU = _mm_set1_epi32(static_cast<int>(4 * dU)), stepV = _mm_set1_epi32(static_cast<int>(4 * dV)),
                  stepZ = _mm_set1_epi32(static_cast<int>(4 * dZ));
    const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m128i rowMask = _mm_set1_epi32(0xFF00), columnMask = _mm_set1_epi32(0xFF);
    for (; x + 3 <= last; x += 4) {
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depths + x));
      // Unsigned depth > z, by flipping the sign bits for the signed compare.
      const __m128i nearer = _mm_cmpgt_epi32(_mm_xor_si128(old, sign), _mm_xor_si128(lz, sign));
      if (_mm_movemask_epi8(nearer) != 0) {
        const __m128i index = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(lv, 8), rowMask),
                                           _mm_and_si128(_mm_srli_epi32(lu, 16), columnMask));
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        const __m128i texel = _mm_set_epi32(static_cast<int>(texels[at[3]]), static_cast<int>(texels[at[2]]),
                                            static_cast<int>(texels[at[1]]), static_cast<int>(texels[at[0]]));
        __m128i* p = reinterpret_cast<__m128i*>(pixels + x);
        __m128i* d = reinterpret_cast<__m128i*>(depths + x);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(nearer, texel), _mm_andnot_si128(nearer, _mm_loadu_si128(p))));
        _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(nearer, lz), _mm_andnot_si128(nearer, old)));
      }
      lu = _mm_add_epi32(lu, stepU);
      lv = _mm_add_epi32(lv, stepV);
      lz = _mm_add_epi32(lz, stepZ);
    }
    if (x > last) return;
    u = static_cast<uint32_t>(_mm_cvtsi128_si32(lu));
    v = static_cast<uint32_t>(_mm_cvtsi128_si32(lv));
    z = static_cast<uint32_t>(_mm_cvtsi128_si32(lz));
  }
#endif
  do {
    if (depths[x] > z) {
      pixels[x] = texels[((v >> 8) & 0xFF00) | ((u >> 16) & 0xFF)];
      depths[x] = z;
    }
    u += dU;
    v += dV;
    z += dZ;
    ++x;
  } while (x <= last);
}

}  // namespace

void FillSpans(SpanEdges& e, const SpanGradients& g, int startRow, int endRow, const uint32_t* texels,
               uint32_t* frameBuffer) {
  const uint32_t dU = static_cast<uint32_t>(g.dU), dV = static_cast<uint32_t>(g.dV),
                 dZ = static_cast<uint32_t>(g.dZ);
  int y = startRow;
  do {
    const uint32_t x = e.leftX >> 16;
    uint32_t last = e.rightX >> 16;
    // Edges between on-screen vertices stay on the screen; the test keeps a
    // caller's stray values from reaching outside the buffers.
    if (x < FrameWidth && y >= 0 && y < FrameHeight) {
      if (last >= FrameWidth) last = FrameWidth - 1;
      FillRow(frameBuffer + y * FrameWidth, DepthBuffer + y * FrameWidth, x, last, e.leftU, e.leftV, e.leftZ, dU, dV,
              dZ, texels);
    }
    e.leftX += static_cast<uint32_t>(e.leftXStep);
    e.leftU += static_cast<uint32_t>(e.leftUStep);
    e.leftV += static_cast<uint32_t>(e.leftVStep);
    e.leftZ += static_cast<uint32_t>(e.leftZStep);
    e.rightX += static_cast<uint32_t>(e.rightXStep);
    ++y;
  } while (y < endRow);
}

void FillTriangle(ScreenVertex a, ScreenVertex b, ScreenVertex c, const uint32_t* texels,
                  uint32_t* frameBuffer) {
  for (const ScreenVertex* p : {&a, &b, &c}) {
    if (p->x >= FrameWidth || p->y >= FrameHeight) return;
  }
  // Sort by row; ties are never swapped.
  if (b.y < a.y) std::swap(a, b);
  if (c.y < a.y) std::swap(a, c);
  if (c.y < b.y) std::swap(b, c);
  ScreenVertex &top = a, &middle = b, &bottom = c;
  SpanEdges e;

  if (top.y == middle.y) {  // flat top
    if (middle.y == bottom.y || top.x == middle.x) return;
    if (top.x > middle.x) std::swap(top, middle);
    const SpanGradients g = EdgeGradients(top, middle);
    const int32_t rows = int32_t(bottom.y) - int32_t(middle.y);
    SetLeftSteps(e, top, bottom, rows);
    e.rightXStep = XStep(middle, bottom, rows);
    StartEdges(e, top, middle);
    FillSpans(e, g, top.y, bottom.y, texels, frameBuffer);
    return;
  }

  if (middle.y == bottom.y) {  // flat bottom
    if (middle.x == bottom.x) return;
    if (middle.x > bottom.x) std::swap(middle, bottom);
    const SpanGradients g = EdgeGradients(middle, bottom);
    const int32_t rows = int32_t(middle.y) - int32_t(top.y);
    SetLeftSteps(e, top, middle, rows);
    e.rightXStep = XStep(top, bottom, rows);
    StartEdges(e, top, top);
    FillSpans(e, g, top.y, bottom.y, texels, frameBuffer);
    return;
  }

  // General: the long edge top->bottom against the two short ones.
  const int32_t upperRows = int32_t(middle.y) - int32_t(top.y);
  const int32_t lowerRows = int32_t(bottom.y) - int32_t(middle.y);
  const int32_t allRows = int32_t(bottom.y) - int32_t(top.y);
  const int32_t r = Shl16(upperRows) / allRows;  // 16.16 fraction of the long edge at the middle row
  const int32_t q = (int32_t(bottom.x) - int32_t(top.x)) * r / 65536;
  const int32_t w = int32_t(top.x) - int32_t(middle.x) + q;  // middle vertex to the long edge
  if (w == 0) return;
  // The products can pass 32 bits with large texture or depth differences: formed wide.
  SpanGradients g;
  g.dU = WideQuotient(int64_t(Shl16(int32_t(top.u) - int32_t(middle.u))) +
                          int64_t(int32_t(bottom.u) - int32_t(top.u)) * r,
                      w);
  g.dV = WideQuotient(int64_t(Shl16(int32_t(top.v) - int32_t(middle.v))) +
                          int64_t(int32_t(bottom.v) - int32_t(top.v)) * r,
                      w);
  g.dZ = WideQuotient(int64_t(Diff(bottom.z, top.z)) * upperRows / allRows + int64_t(top.z) - middle.z, w);

  StartEdges(e, top, top);
  if (w > 0) {  // long edge on the right
    SetLeftSteps(e, top, middle, upperRows);
    e.rightXStep = XStep(top, bottom, allRows);
    FillSpans(e, g, top.y, middle.y, texels, frameBuffer);
    // The left edge turns at the middle vertex but keeps its running values.
    SetLeftSteps(e, middle, bottom, lowerRows);
    FillSpans(e, g, middle.y, bottom.y, texels, frameBuffer);
  } else {  // long edge on the left
    SetLeftSteps(e, top, bottom, allRows);
    e.rightXStep = XStep(top, middle, upperRows);
    FillSpans(e, g, top.y, middle.y, texels, frameBuffer);
    e.rightXStep = XStep(middle, bottom, lowerRows);
    FillSpans(e, g, middle.y, bottom.y, texels, frameBuffer);
  }
}
