#include "raster/span_fill_avx2.h"

#if defined(VESPER_SPAN_FILL_AVX2)
#include <immintrin.h>

#include "raster/depth_buffer.h"

// Eight pixels of a row at once, the short rows as well: the lanes past the
// row's end are masked off, so most of the show's rows (a few pixels each) take
// one step with no branch on any single pixel. The pixels of a row are distinct,
// so their tests and writes do not depend on each other.

namespace {

#define VESPER_AVX2 __attribute__((target("avx2")))

// k step for lane k, wrapping as the running sums do.
VESPER_AVX2 inline __m256i LaneSteps(uint32_t step) {
  return _mm256_setr_epi32(0, static_cast<int>(step), static_cast<int>(2 * step), static_cast<int>(3 * step),
                           static_cast<int>(4 * step), static_cast<int>(5 * step), static_cast<int>(6 * step),
                           static_cast<int>(7 * step));
}

// One row's span as eight-pixel blocks: where it starts in the buffers, how
// many pixels it has, and how many blocks from its start lie wholly inside
// the buffers (all but at the frame's last seven pixels); a block past those
// is read and written through masks.
struct RowSpan {
  int offset;
  int pixels;
  int wholeBlocks;
};

// The row's span, or false for a row the edges have taken off the screen
// (edges between on-screen vertices never do; the test keeps a caller's stray
// values from reaching outside the buffers).
inline bool SpanOfRow(const SpanEdges& e, int y, RowSpan& span) {
  const uint32_t x = e.leftX >> 16;
  uint32_t last = e.rightX >> 16;
  if (x >= FrameWidth || y < 0 || y >= FrameHeight) return false;
  if (last >= FrameWidth) last = FrameWidth - 1;
  span.offset = y * FrameWidth + static_cast<int>(x);
  // A right end left of the left one still draws the left pixel.
  span.pixels = last >= x ? static_cast<int>(last - x) + 1 : 1;
  span.wholeBlocks = (FramePixels - span.offset) / 8;
  return true;
}

inline void NextRow(SpanEdges& e) {
  e.leftX += static_cast<uint32_t>(e.leftXStep);
  e.leftU += static_cast<uint32_t>(e.leftUStep);
  e.leftV += static_cast<uint32_t>(e.leftVStep);
  e.leftZ += static_cast<uint32_t>(e.leftZStep);
  e.rightX += static_cast<uint32_t>(e.rightXStep);
}

// The block's depths and which of its lanes inRow are nearer (unsigned
// depth > z, by flipping the sign bits for the signed compare). A masked
// load reads 0 past the row, which nothing is nearer than.
VESPER_AVX2 inline __m256i NearerLanes(const int* depths, bool whole, __m256i inRow, __m256i z, __m256i& old) {
  const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  old = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(depths)) : _mm256_maskload_epi32(depths, inRow);
  return _mm256_and_si256(inRow, _mm256_cmpgt_epi32(_mm256_xor_si256(old, sign), _mm256_xor_si256(z, sign)));
}

// The eight lanes' texels by eight plain loads: on this project's processors a
// gather waits longer than the loads it stands for, masked or not. Every index
// is inside the texture, so the lanes not drawn may be fetched as well. The
// indices leave the register two at a time rather than through memory.
VESPER_AVX2 inline __m256i EightTexels(const int* texels, __m256i index) {
  const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
  const uint64_t a = static_cast<uint64_t>(_mm_cvtsi128_si64(low));
  const uint64_t b = static_cast<uint64_t>(_mm_extract_epi64(low, 1));
  const uint64_t c = static_cast<uint64_t>(_mm_cvtsi128_si64(high));
  const uint64_t d = static_cast<uint64_t>(_mm_extract_epi64(high, 1));
  const auto at = [texels](uint64_t k) { return texels[static_cast<uint32_t>(k)]; };
  return _mm256_setr_epi32(at(a), at(a >> 32), at(b), at(b >> 32), at(c), at(c >> 32), at(d), at(d >> 32));
}

}  // namespace

VESPER_AVX2 void FillSpansAvx2(SpanEdges& e, const SpanGradients& g, int startRow, int endRow, const uint32_t* texels,
                               uint32_t* frameBuffer) {
  const uint32_t dU = static_cast<uint32_t>(g.dU), dV = static_cast<uint32_t>(g.dV),
                 dZ = static_cast<uint32_t>(g.dZ);
  const __m256i laneU = LaneSteps(dU), laneV = LaneSteps(dV), laneZ = LaneSteps(dZ);
  const __m256i stepU = _mm256_set1_epi32(static_cast<int>(8 * dU)), stepV = _mm256_set1_epi32(static_cast<int>(8 * dV)),
                stepZ = _mm256_set1_epi32(static_cast<int>(8 * dZ));
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i rowMask = _mm256_set1_epi32(0xFF00);
  const int* texelBase = reinterpret_cast<const int*>(texels);
  int y = startRow;
  do {
    RowSpan span;
    if (SpanOfRow(e, y, span)) {
      int* pixels = reinterpret_cast<int*>(frameBuffer + span.offset);
      int* depths = reinterpret_cast<int*>(DepthBuffer + span.offset);
      __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(e.leftU)), laneU);
      __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(e.leftV)), laneV);
      __m256i z = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(e.leftZ)), laneZ);
      int remaining = span.pixels;
      for (int block = 0;; ++block) {
        const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(remaining), lanes);
        const bool whole = block < span.wholeBlocks;
        __m256i old;
        const __m256i nearer = NearerLanes(depths, whole, inRow, z, old);
        // A short row's one block is written whether or not a lane passed: a
        // branch on it would be mispredicted more often than the fetch costs.
        if (remaining <= 8 || !_mm256_testz_si256(nearer, nearer)) {
          const __m256i index = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), rowMask),
                                                _mm256_srli_epi32(_mm256_slli_epi32(u, 8), 24));
          if (whole) {
            // The lanes not nearer, past the row's end as well, are written back unchanged;
            // those past the end fetch texel 0 (one line, always cached) instead of
            // lines the row never uses.
            const __m256i was = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels),
                                _mm256_blendv_epi8(was, EightTexels(texelBase, _mm256_and_si256(index, inRow)),
                                                   nearer));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(depths), _mm256_blendv_epi8(old, z, nearer));
          } else {
            _mm256_maskstore_epi32(pixels, nearer,
                                   _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texelBase, index, nearer, 4));
            _mm256_maskstore_epi32(depths, nearer, z);
          }
        }
        remaining -= 8;
        if (remaining <= 0) break;
        pixels += 8;
        depths += 8;
        u = _mm256_add_epi32(u, stepU);
        v = _mm256_add_epi32(v, stepV);
        z = _mm256_add_epi32(z, stepZ);
      }
    }
    NextRow(e);
    ++y;
  } while (y < endRow);
}

VESPER_AVX2 int SkipHiddenSpansAvx2(SpanEdges& e, int32_t gradientZ, int startRow, int endRow) {
  const uint32_t dZ = static_cast<uint32_t>(gradientZ);
  const __m256i laneZ = LaneSteps(dZ), stepZ = _mm256_set1_epi32(static_cast<int>(8 * dZ));
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int y = startRow; y < endRow; ++y) {
    RowSpan span;
    if (SpanOfRow(e, y, span)) {
      const int* depths = reinterpret_cast<const int*>(DepthBuffer + span.offset);
      __m256i z = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(e.leftZ)), laneZ);
      for (int remaining = span.pixels, block = 0; remaining > 0; remaining -= 8, ++block) {
        const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(remaining), lanes);
        __m256i old;
        const __m256i nearer = NearerLanes(depths, block < span.wholeBlocks, inRow, z, old);
        if (!_mm256_testz_si256(nearer, nearer)) return y;
        depths += 8;
        z = _mm256_add_epi32(z, stepZ);
      }
    }
    NextRow(e);
  }
  return endRow;
}

#undef VESPER_AVX2
#endif
