/*
 * Fills and depth-tests triangle rows through a pair of function pointers, Chosen, which FillSpans
 * and SkipHiddenSpans call. Chosen starts at two first-call functions that replace it with the
 * widest available form and then run the request; UseSpanFillerForm replaces it directly. The
 * forms here take each row alike: SpanOfRow gives the pixel range, the row is drawn or tested, and
 * NextRow moves the caller's edges down. A skip that finds a visible row returns before NextRow,
 * so a fill can carry on from the same edges.
 */
#include "raster/span_fill.h"

#include <initializer_list>

#include "base/frame_buffer.h"
#include "raster/depth_buffer.h"
#include "raster/span_fill_avx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Steps are added as unsigned so that wrapping is defined: a step of -1 becomes 0xFFFFFFFF, and
// adding that subtracts 1. This runs for rows off the screen too, keeping the edges in step with
// y.
void NextRow(SpanEdges& e) {
  e.leftX += static_cast<uint32_t>(e.leftXStep);
  e.leftU += static_cast<uint32_t>(e.leftUStep);
  e.leftV += static_cast<uint32_t>(e.leftVStep);
  e.leftZ += static_cast<uint32_t>(e.leftZStep);
  e.rightX += static_cast<uint32_t>(e.rightXStep);
}

// The row's first and last pixel, or false for a row the edges have taken off
// the screen. Edges between on-screen vertices stay on the screen; the test
// keeps a caller's stray values from reaching outside the buffers.
bool SpanOfRow(const SpanEdges& e, int y, uint32_t& x, uint32_t& last) {
  // The shift drops the fraction: 0x000A8000, which is 10.5, gives column 10. A negative left edge
  // turns into a column of at least 32768 and fails the test below.
  x = e.leftX >> 16;
  last = e.rightX >> 16;
  if (x >= FrameWidth || y < 0 || y >= FrameHeight) return false;
  if (last >= FrameWidth) last = FrameWidth - 1;
  return true;
}

}  // namespace

void FillSpansReadable(SpanEdges& e, const SpanGradients& g, int startRow, int endRow, const uint32_t* texels,
                       uint32_t* frameBuffer) {
  const uint32_t dU = static_cast<uint32_t>(g.dU), dV = static_cast<uint32_t>(g.dV),
                 dZ = static_cast<uint32_t>(g.dZ);
  int y = startRow;
  // The first row is handled before endRow is looked at, so the caller must not ask for an empty
  // range.
  do {
    uint32_t x, last;
    if (SpanOfRow(e, y, x, last)) {
      uint32_t* pixels = frameBuffer + y * FrameWidth;
      uint32_t* depths = DepthBuffer + y * FrameWidth;
      uint32_t u = e.leftU, v = e.leftV, z = e.leftZ;
      // The left pixel is drawn even when last is less than x; SpanOfRow has already checked that
      // x is on the screen.
      do {
        // The strict test leaves the earlier pixel in place when depths are equal.
        if (depths[x] > z) {
          // The whole part of v selects the texture row and that of u the column, each modulo 256.
          // With v = 0x00030000 and u = 0x01050000 the index is 0x300 | 5 = 773.
          pixels[x] = texels[((v >> 8) & 0xFF00) | ((u >> 16) & 0xFF)];
          depths[x] = z;
        }
        u += dU;
        v += dV;
        z += dZ;
        ++x;
      } while (x <= last);
    }
    NextRow(e);
    ++y;
  } while (y < endRow);
}

int SkipHiddenSpansReadable(SpanEdges& e, int32_t gradientZ, int startRow, int endRow) {
  const uint32_t dZ = static_cast<uint32_t>(gradientZ);
  for (int y = startRow; y < endRow; ++y) {
    uint32_t x, last;
    if (SpanOfRow(e, y, x, last)) {
      const uint32_t* depths = DepthBuffer + y * FrameWidth;
      uint32_t z = e.leftZ;
      do {
        // Leaves before NextRow, so e still describes row y. The test must stay the same as the
        // filler's, or visible rows would be skipped.
        if (depths[x] > z) return y;
        z += dZ;
        ++x;
      } while (x <= last);
    }
    NextRow(e);
  }
  return endRow;
}

namespace {

#if defined(__SSE2__)
// Four pixels at once: the pixels of a row are distinct, so their tests and
// writes do not depend on each other.

// start + k step for k = 0..3, wrapping as the running sums do.
__m128i FourLanes(uint32_t start, uint32_t step) {
  // _mm_set_epi32 takes the highest lane first, so lane 0 holds start and belongs to the leftmost
  // pixel.
  return _mm_add_epi32(_mm_set1_epi32(static_cast<int>(start)),
                       _mm_set_epi32(static_cast<int>(3 * step), static_cast<int>(2 * step), static_cast<int>(step), 0));
}

// Unsigned depth > z, by flipping the sign bits for the signed compare.
__m128i NearerLanes(__m128i depth, __m128i z) {
  // Without the flip a cleared depth, 0xFFFFFFFF, would compare as -1 and hide everything with a
  // small z.
  const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
  return _mm_cmpgt_epi32(_mm_xor_si128(depth, sign), _mm_xor_si128(z, sign));
}

// One row's pixels x to last (at least one), depth-tested. Every texel of
// four is fetched (its index is always inside the texture) and only the
// pixels that pass are written.
inline void FillRow(uint32_t* pixels, uint32_t* depths, uint32_t x, uint32_t last, uint32_t u, uint32_t v,
                    uint32_t z, uint32_t dU, uint32_t dV, uint32_t dZ, const uint32_t* texels) {
  if (last >= x + 3) {
    __m128i lu = FourLanes(u, dU), lv = FourLanes(v, dV), lz = FourLanes(z, dZ);
    const __m128i stepU = _mm_set1_epi32(static_cast<int>(4 * dU)), stepV = _mm_set1_epi32(static_cast<int>(4 * dV)),
                  stepZ = _mm_set1_epi32(static_cast<int>(4 * dZ));
    const __m128i rowMask = _mm_set1_epi32(0xFF00), columnMask = _mm_set1_epi32(0xFF);
    // From x = 10 to last = 16 one block covers 10..13 and the loop below takes 14..16. Writing x
    // + 3 rather than last - 3 avoids unsigned underflow near column 0.
    for (; x + 3 <= last; x += 4) {
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depths + x));
      const __m128i nearer = NearerLanes(old, lz);
      // A wholly hidden block needs no texel reads or stores, but its running values must still
      // advance.
      if (_mm_movemask_epi8(nearer) != 0) {
        const __m128i index = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(lv, 8), rowMask),
                                           _mm_and_si128(_mm_srli_epi32(lu, 16), columnMask));
        // SSE2 has no gather, so the indices go through memory to four ordinary loads.
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        const __m128i texel = _mm_set_epi32(static_cast<int>(texels[at[3]]), static_cast<int>(texels[at[2]]),
                                            static_cast<int>(texels[at[1]]), static_cast<int>(texels[at[0]]));
        __m128i* p = reinterpret_cast<__m128i*>(pixels + x);
        __m128i* d = reinterpret_cast<__m128i*>(depths + x);
        // Each lane of nearer is all ones or all zeros, so this picks the new value or writes back
        // the old one.
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(nearer, texel), _mm_andnot_si128(nearer, _mm_loadu_si128(p))));
        _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(nearer, lz), _mm_andnot_si128(nearer, old)));
      }
      lu = _mm_add_epi32(lu, stepU);
      lv = _mm_add_epi32(lv, stepV);
      lz = _mm_add_epi32(lz, stepZ);
    }
    // The loop below draws before it tests, so a row that ended on a whole block must stop here.
    if (x > last) return;
    // Lane 0 now belongs to pixel x, the first one the blocks did not cover.
    u = static_cast<uint32_t>(_mm_cvtsi128_si32(lu));
    v = static_cast<uint32_t>(_mm_cvtsi128_si32(lv));
    z = static_cast<uint32_t>(_mm_cvtsi128_si32(lz));
  }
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

void FillSpansFourWide(SpanEdges& e, const SpanGradients& g, int startRow, int endRow, const uint32_t* texels,
                       uint32_t* frameBuffer) {
  const uint32_t dU = static_cast<uint32_t>(g.dU), dV = static_cast<uint32_t>(g.dV),
                 dZ = static_cast<uint32_t>(g.dZ);
  int y = startRow;
  do {
    uint32_t x, last;
    if (SpanOfRow(e, y, x, last)) {
      FillRow(frameBuffer + y * FrameWidth, DepthBuffer + y * FrameWidth, x, last, e.leftU, e.leftV, e.leftZ, dU, dV,
              dZ, texels);
    }
    NextRow(e);
    ++y;
  } while (y < endRow);
}

int SkipHiddenSpansFourWide(SpanEdges& e, int32_t gradientZ, int startRow, int endRow) {
  const uint32_t dZ = static_cast<uint32_t>(gradientZ);
  const __m128i stepZ = _mm_set1_epi32(static_cast<int>(4 * dZ));
  for (int y = startRow; y < endRow; ++y) {
    uint32_t x, last;
    if (SpanOfRow(e, y, x, last)) {
      const uint32_t* depths = DepthBuffer + y * FrameWidth;
      uint32_t z = e.leftZ;
      if (last < x) last = x;  // a right end left of the left one: the left pixel alone
      if (last >= x + 3) {
        __m128i lz = FourLanes(z, dZ);
        for (; x + 3 <= last; x += 4) {
          const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depths + x));
          // Which lane passed does not matter, since the caller only needs the row.
          if (_mm_movemask_epi8(NearerLanes(old, lz)) != 0) return y;
          lz = _mm_add_epi32(lz, stepZ);
        }
        z = static_cast<uint32_t>(_mm_cvtsi128_si32(lz));
      }
      // Unlike the tail in FillRow this tests first, because the blocks may already have covered
      // the row.
      for (; x <= last; ++x, z += dZ) {
        if (depths[x] > z) return y;
      }
    }
    NextRow(e);
  }
  return endRow;
}
#endif

// Both pointers come from one form and are set together.
struct SpanFiller {
  void (*fill)(SpanEdges&, const SpanGradients&, int, int, const uint32_t*, uint32_t*);
  int (*skip)(SpanEdges&, int32_t, int, int);
};

// {nullptr, nullptr} for a form the build or the processor does not have.
SpanFiller FillerOf(SpanFillerForm form) {
  switch (form) {
    case SpanFillerForm::OnePixel:
      return {FillSpansReadable, SkipHiddenSpansReadable};
    case SpanFillerForm::FourPixels:
#if defined(__SSE2__)
      return {FillSpansFourWide, SkipHiddenSpansFourWide};
#else
      return {};
#endif
    case SpanFillerForm::EightPixels:
#if defined(VESPER_SPAN_FILL_AVX2)
      // Needed before the feature test if this is reached ahead of static constructors.
      __builtin_cpu_init();
      if (__builtin_cpu_supports("avx2")) return {FillSpansAvx2, SkipHiddenSpansAvx2};
#endif
      return {};
  }
  return {};
}

// Declared ahead because the initialiser of Chosen names them, while their bodies assign to
// Chosen.
void FillSpansFirstCall(SpanEdges& e, const SpanGradients& g, int startRow, int endRow, const uint32_t* texels,
                        uint32_t* frameBuffer);
int SkipHiddenSpansFirstCall(SpanEdges& e, int32_t gradientZ, int startRow, int endRow);

// Chosen on the first call rather than at start-up, so that no start-up order matters.
SpanFiller Chosen = {FillSpansFirstCall, SkipHiddenSpansFirstCall};

void FillSpansFirstCall(SpanEdges& e, const SpanGradients& g, int startRow, int endRow, const uint32_t* texels,
                        uint32_t* frameBuffer) {
  // Chosen is replaced before the call through it, so the call reaches a real filler and not this
  // function again. It sets skip as well, whichever of the two is used first.
  Chosen = FillerOf(WidestSpanFillerForm());
  Chosen.fill(e, g, startRow, endRow, texels, frameBuffer);
}

int SkipHiddenSpansFirstCall(SpanEdges& e, int32_t gradientZ, int startRow, int endRow) {
  Chosen = FillerOf(WidestSpanFillerForm());
  return Chosen.skip(e, gradientZ, startRow, endRow);
}

}  // namespace

bool SpanFillerFormAvailable(SpanFillerForm form) { return FillerOf(form).fill != nullptr; }

SpanFillerForm WidestSpanFillerForm() {
  // Widest first, so the first available form wins; OnePixel needs no check because FillerOf
  // always has it.
  for (SpanFillerForm form : {SpanFillerForm::EightPixels, SpanFillerForm::FourPixels}) {
    if (SpanFillerFormAvailable(form)) return form;
  }
  return SpanFillerForm::OnePixel;
}

bool UseSpanFillerForm(SpanFillerForm form) {
  const SpanFiller filler = FillerOf(form);
  // Checked before assigning, so Chosen never holds null pointers.
  if (filler.fill == nullptr) return false;
  Chosen = filler;
  return true;
}

void FillSpans(SpanEdges& e, const SpanGradients& g, int startRow, int endRow, const uint32_t* texels,
               uint32_t* frameBuffer) {
  Chosen.fill(e, g, startRow, endRow, texels, frameBuffer);
}

int SkipHiddenSpans(SpanEdges& e, int32_t gradientZ, int startRow, int endRow) {
  return Chosen.skip(e, gradientZ, startRow, endRow);
}
