#include "fx/ring_interference.h"

#include "base/frame_buffer.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

uint8_t InterferenceMask[320 * 200];

namespace {
int Distance(int a, int b) { return a > b ? a - b : b - a; }

// Mask bytes from..to-1 of a row: column x reads entry |x - cx| of each table row.
// In a stretch where each entry moves the same way as x (s1 and s2 are +1 or -1),
// the reads are steady runs, taken 32 at a time where the processor has AVX2.
template <int S1, int S2>
void XorStretch(uint8_t* mask, const uint8_t* row1, int cx1, const uint8_t* row2, int cx2, int from, int to) {
  for (int x = from; x < to; ++x) mask[x] = (row1[S1 * (x - cx1)] ^ row2[S2 * (x - cx2)]) & 15;
}

#if defined(__SSE2__)
// The 32 entries a stretch reads for columns x to x + 31, in column order: forwards
// from at, or backwards from at (the bytes at - 31 to at, reversed).
template <int S>
__attribute__((target("avx2"))) inline __m256i Entries(const uint8_t* row, int at) {
  if (S > 0) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at));
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at - 31));
  const __m256i reversed = _mm256_shuffle_epi8(
      bytes, _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,
                              4, 3, 2, 1, 0));
  return _mm256_permute2x128_si256(reversed, reversed, 0x01);
}

template <int S1, int S2>
__attribute__((target("avx2"))) void XorStretchAvx2(uint8_t* mask, const uint8_t* row1, int cx1, const uint8_t* row2,
                                                    int cx2, int from, int to) {
  const __m256i low4 = _mm256_set1_epi8(15);
  int x = from;
  for (; x + 32 <= to; x += 32) {
    const __m256i bytes = _mm256_xor_si256(Entries<S1>(row1, S1 * (x - cx1)), Entries<S2>(row2, S2 * (x - cx2)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mask + x), _mm256_and_si256(bytes, low4));
  }
  XorStretch<S1, S2>(mask, row1, cx1, row2, cx2, x, to);
}
#endif

// The mask row from both table rows: left of both centres both rows are read
// backwards, between them one, right of both neither.
template <bool Wide>
void MaskRow(uint8_t* mask, const uint8_t* row1, int cx1, const uint8_t* row2, int cx2) {
  const int low = cx1 < cx2 ? cx1 : cx2, high = cx1 < cx2 ? cx2 : cx1;
#if defined(__SSE2__)
  if (Wide) {
    XorStretchAvx2<-1, -1>(mask, row1, cx1, row2, cx2, 0, low);
    if (cx1 < cx2) {
      XorStretchAvx2<1, -1>(mask, row1, cx1, row2, cx2, low, high);
    } else {
      XorStretchAvx2<-1, 1>(mask, row1, cx1, row2, cx2, low, high);
    }
    XorStretchAvx2<1, 1>(mask, row1, cx1, row2, cx2, high, FrameWidth);
    return;
  }
#endif
  XorStretch<-1, -1>(mask, row1, cx1, row2, cx2, 0, low);
  if (cx1 < cx2) {
    XorStretch<1, -1>(mask, row1, cx1, row2, cx2, low, high);
  } else {
    XorStretch<-1, 1>(mask, row1, cx1, row2, cx2, low, high);
  }
  XorStretch<1, 1>(mask, row1, cx1, row2, cx2, high, FrameWidth);
}
}  // namespace

void RingInterferenceAs(PixelForm form, const uint8_t* table, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  // A centre off the screen would read past the table's end.
  const int cx1 = x1 < FrameWidth ? x1 : FrameWidth - 1;
  const int cy1 = y1 < FrameHeight ? y1 : FrameHeight - 1;
  const int cx2 = x2 < FrameWidth ? x2 : FrameWidth - 1;
  const int cy2 = y2 < FrameHeight ? y2 : FrameHeight - 1;
  const bool wide = form == PixelForm::Avx2 && PixelFormRuns(form);
  // The mask is the two rows' entries xored, low four bits.
  for (int y = 0; y < FrameHeight; ++y) {
    uint8_t* mask = InterferenceMask + y * FrameWidth;
    const uint8_t* row1 = table + Distance(y, cy1) * FrameWidth;
    const uint8_t* row2 = table + Distance(y, cy2) * FrameWidth;
    if (wide) {
      MaskRow<true>(mask, row1, cx1, row2, cx2);
    } else {
      MaskRow<false>(mask, row1, cx1, row2, cx2);
    }
  }
}

void RingInterference(const uint8_t* table, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  RingInterferenceAs(WidestPixelForm(), table, x1, y1, x2, y2);
}

namespace {

#if defined(__SSE2__)
// Eight pixels at once: a mask byte of 0 widens to a lane of all ones.
__attribute__((target("avx2"))) void InvertByMaskAvx2(const uint32_t* source, uint32_t flip) {
  static_assert(FramePixels % 8 == 0);
  const __m256i inverted = _mm256_set1_epi32(static_cast<int>(~flip)), zero = _mm256_setzero_si256();
  for (int n = 0; n < FramePixels; n += 8) {
    const __m256i mask = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(InterferenceMask + n)));
    // (byte != 0 ? ~0 : 0) ^ flip is (byte == 0 ? ~0 : 0) ^ ~flip.
    const __m256i selected = _mm256_xor_si256(_mm256_cmpeq_epi32(mask, zero), inverted);
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + n));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(FrameBuffer + n), _mm256_xor_si256(pixels, selected));
  }
}
#endif

}  // namespace

void InvertByMaskAs(PixelForm form, const uint32_t* source, MaskSense sense) {
  // all ones where the pixel is inverted: the mask byte tested against zero, flipped for the other sense
  const uint32_t flip = sense == MaskSense::InvertWhereSet ? 0u : 0xFFFFFFFFu;
#if defined(__SSE2__)
  if (form == PixelForm::Avx2 && PixelFormRuns(form)) {
    InvertByMaskAvx2(source, flip);
    return;
  }
#endif
  (void)form;
  for (int n = 0; n < FramePixels; ++n) {
    const uint32_t selected = (InterferenceMask[n] != 0 ? 0xFFFFFFFFu : 0u) ^ flip;
    FrameBuffer[n] = source[n] ^ selected;
  }
}

void InvertByMask(const uint32_t* source, MaskSense sense) { InvertByMaskAs(WidestPixelForm(), source, sense); }
