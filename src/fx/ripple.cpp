#include "fx/ripple.h"

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

uint8_t HeightField[FramePixels];  // scratch of one call
uint8_t ColumnWave[FrameWidth];
uint8_t RowWave[FrameHeight];

uint8_t Wave(int32_t m) { return WaveTable[(static_cast<uint32_t>(m) >> 4) & 0xFF]; }

// Folds a displaced coordinate back into 0..limit (limit being 319 or 199).
// Below 0 it is raised by limit as often as it takes: a single step, which is
// all gentle ripples need, would leave steep ones outside the source.
int Wrap(int value, int limit) {
  if (value < 0) {
    value += limit;
    if (value < 0) value = (value % limit + limit) % limit;
  } else if (value > limit) {
    value %= limit;
  }
  return value;
}

void DistortOneAtATime(const uint32_t* source) {
  for (int y = 0; y < FrameHeight - 1; ++y) {
    const uint8_t* heights = HeightField + y * FrameWidth;
    uint32_t* target = WorkBuffer + y * FrameWidth;
    for (int x = 0; x < FrameWidth - 1; ++x) {
      const int h = heights[x];
      const int sx = Wrap(heights[x + 1] - h + x, FrameWidth - 1);
      const int sy = Wrap(heights[x + FrameWidth] - h + y, FrameHeight - 1);
      target[x] = source[sy * FrameWidth + sx];
    }
  }
}

#if defined(__SSE2__)
// Eight heights, widened.
__attribute__((target("avx2"))) inline __m256i Eight(const uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
// size where holds is all ones, else 0.
__attribute__((target("avx2"))) inline __m256i Step(__m256i holds, __m256i size) { return _mm256_and_si256(holds, size); }

// Eight pixels of a row at once. The displaced coordinates lie within 255 of the
// screen, so Wrap is a few whole steps: a column from -255 to 573 takes one step of
// 319 up or down; a row from -255 to 453 one or two steps of 199.
__attribute__((target("avx2"))) void DistortAvx2(const uint32_t* source) {
  const int* pixels = reinterpret_cast<const int*>(source);
  constexpr int Wide = (FrameWidth - 1) / 8 * 8;  // the rest of a row one at a time
  const __m256i columnStep = _mm256_set1_epi32(FrameWidth - 1), rowStep = _mm256_set1_epi32(FrameHeight - 1);
  const __m256i zero = _mm256_setzero_si256(), columns = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int y = 0; y < FrameHeight - 1; ++y) {
    const uint8_t* heights = HeightField + y * FrameWidth;
    uint32_t* target = WorkBuffer + y * FrameWidth;
    const __m256i row = _mm256_set1_epi32(y);
    for (int x = 0; x < Wide; x += 8) {
      const __m256i h = Eight(heights + x);
      const __m256i vx = _mm256_add_epi32(_mm256_sub_epi32(Eight(heights + x + 1), h), _mm256_add_epi32(columns, _mm256_set1_epi32(x)));
      const __m256i vy = _mm256_add_epi32(_mm256_sub_epi32(Eight(heights + x + FrameWidth), h), row);
      // A step wherever a comparison holds (all ones there): down past the limit, up below 0.
      const __m256i sx = _mm256_add_epi32(_mm256_sub_epi32(vx, Step(_mm256_cmpgt_epi32(vx, columnStep), columnStep)),
                                          Step(_mm256_cmpgt_epi32(zero, vx), columnStep));
      const __m256i down = _mm256_add_epi32(Step(_mm256_cmpgt_epi32(vy, rowStep), rowStep),
                                            Step(_mm256_cmpgt_epi32(vy, _mm256_set1_epi32(2 * (FrameHeight - 1) - 1)), rowStep));
      const __m256i up = _mm256_add_epi32(Step(_mm256_cmpgt_epi32(zero, vy), rowStep),
                                          Step(_mm256_cmpgt_epi32(_mm256_set1_epi32(-(FrameHeight - 1)), vy), rowStep));
      const __m256i sy = _mm256_add_epi32(_mm256_sub_epi32(vy, down), up);
      const __m256i index = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(sy, 8), _mm256_slli_epi32(sy, 6)), sx);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x), _mm256_i32gather_epi32(pixels, index, 4));
    }
    for (int x = Wide; x < FrameWidth - 1; ++x) {
      const int h = heights[x];
      const int sx = Wrap(heights[x + 1] - h + x, FrameWidth - 1);
      const int sy = Wrap(heights[x + FrameWidth] - h + y, FrameHeight - 1);
      target[x] = source[sy * FrameWidth + sx];
    }
  }
}
#endif

}  // namespace

void RippleDistortAs(PixelForm form, const uint32_t* source, uint8_t a, uint8_t b, uint8_t c) {
  const int32_t s = WaveTable[c];
  for (int x = 0; x < FrameWidth; ++x) ColumnWave[x] = Wave((x - a) * s);
  for (int y = 0; y < FrameHeight; ++y) RowWave[y] = Wave((y - b) * s);
  for (int y = 0; y < FrameHeight; ++y) {
    uint8_t* heights = HeightField + y * FrameWidth;
    for (int x = 0; x < FrameWidth; ++x) heights[x] = static_cast<uint8_t>((ColumnWave[x] + RowWave[y]) >> 1);
  }
#if defined(__SSE2__)
  if (form == PixelForm::Avx2 && PixelFormRuns(form)) {
    DistortAvx2(source);
    return;
  }
#endif
  (void)form;
  DistortOneAtATime(source);
}

void RippleDistort(const uint32_t* source, uint8_t a, uint8_t b, uint8_t c) {
  RippleDistortAs(WidestPixelForm(), source, a, b, c);
}
