#include "fx/roto_zoom.h"

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {
// Each of the four products is divided on its own, so every quotient depends
// on one coordinate only: a table per column and per row makes the per-pixel
// work two additions, with the same truncated quotients.
int32_t ColumnU[FrameWidth];   // (c dx) div zoom + 160
int32_t ColumnV[FrameWidth];   // (s dx) div zoom
int32_t RowU[FrameHeight];     // (s dy) div zoom
int32_t RowV[FrameHeight];     // (c dy) div zoom + 100
}  // namespace

namespace {

void FillColumnsAndRows(uint8_t angle, int32_t z) {
  const int32_t c = NegCosineTable[angle];
  const int32_t s = SineTable[angle];
  for (int x = 0; x < FrameWidth; ++x) {
    const int32_t dx = x - FrameWidth / 2;
    ColumnU[x] = c * dx / z + FrameWidth / 2;
    ColumnV[x] = s * dx / z;
  }
  for (int y = 0; y < FrameHeight; ++y) {
    const int32_t dy = y - FrameHeight / 2;
    RowU[y] = s * dy / z;
    RowV[y] = c * dy / z + FrameHeight / 2;
  }
}

void RotoZoomOneAtATime(const uint32_t* source) {
  for (int y = 0; y < FrameHeight; ++y) {
    const int32_t rowU = RowU[y];
    const int32_t rowV = RowV[y];
    uint32_t* target = FrameBuffer + y * FrameWidth;
    for (int x = 0; x < FrameWidth; ++x) {
      const int32_t u = ColumnU[x] + rowU;
      const int32_t v = rowV - ColumnV[x];
      // 0 < u < 320 and 0 < v < 200 in one unsigned comparison each.
      if (static_cast<uint32_t>(u - 1) < FrameWidth - 1 && static_cast<uint32_t>(v - 1) < FrameHeight - 1) {
        target[x] = (target[x] & 0xFF000000u) | (source[v * FrameWidth + u] & 0x00FFFFFFu);
      }
    }
  }
}

#if defined(__SSE2__)
// Eight pixels of a row at once: the lanes inside the source fetch their pixel (a
// gather that skips the others), and only their colour bytes change.
__attribute__((target("avx2"))) void RotoZoomAvx2(const uint32_t* source) {
  static_assert(FrameWidth % 8 == 0);
  const int* pixels = reinterpret_cast<const int*>(source);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
  const __m256i width = _mm256_set1_epi32(FrameWidth), height = _mm256_set1_epi32(FrameHeight);
  for (int y = 0; y < FrameHeight; ++y) {
    const __m256i rowU = _mm256_set1_epi32(RowU[y]);
    const __m256i rowV = _mm256_set1_epi32(RowV[y]);
    uint32_t* target = FrameBuffer + y * FrameWidth;
    for (int x = 0; x < FrameWidth; x += 8) {
      const __m256i u = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ColumnU + x)), rowU);
      const __m256i v = _mm256_sub_epi32(rowV, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ColumnV + x)));
      const __m256i inside = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(u, zero), _mm256_cmpgt_epi32(width, u)),
                                              _mm256_and_si256(_mm256_cmpgt_epi32(v, zero), _mm256_cmpgt_epi32(height, v)));
      __m256i* at = reinterpret_cast<__m256i*>(target + x);
      const __m256i old = _mm256_loadu_si256(at);
      if (_mm256_testz_si256(inside, inside)) continue;
      // v x 320 + u as v x 256 + v x 64 + u.
      const __m256i index = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(v, 8), _mm256_slli_epi32(v, 6)), u);
      const __m256i fetched = _mm256_mask_i32gather_epi32(old, pixels, index, inside, 4);
      _mm256_storeu_si256(at, _mm256_blendv_epi8(old, fetched, _mm256_and_si256(inside, colour)));
    }
  }
}
#endif

}  // namespace

void RotoZoomAs(PixelForm form, const uint32_t* source, uint8_t angle, uint8_t zoom) {
  if (zoom == 0) return;
  FillColumnsAndRows(angle, zoom);
#if defined(__SSE2__)
  if (form == PixelForm::Avx2 && PixelFormRuns(form)) {
    RotoZoomAvx2(source);
    return;
  }
#endif
  (void)form;
  RotoZoomOneAtATime(source);
}

void RotoZoom(const uint32_t* source, uint8_t angle, uint8_t zoom) { RotoZoomAs(WidestPixelForm(), source, angle, zoom); }
