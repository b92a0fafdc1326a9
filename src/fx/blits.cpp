/*
 * Draws pictures and horizontal lines straight into the global FrameBuffer, cut off at its edges.
 * The picture blits share ForEachVisiblePixel, which clips once, then hands each row to a wide
 * routine and finishes the leftover pixels with a one-pixel lambda. The two paths must give the
 * same result bit for bit, or the last columns of a row would look different, so a change to one
 * needs the same change in the other. Scaling and adding keep the frame buffer's fourth bytes,
 * while keyed copies and lines overwrite all 32 bits.
 */
#include "fx/blits.h"

#include "base/frame_buffer.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// The part of a picture placed at (x, y) that lies inside the frame buffer:
// picture columns i0..i1-1 and rows j0..j1-1 (empty when i0 >= i1 or j0 >= j1).
struct ClipRect {
  int i0, i1, j0, j1;
};

// Limits are in picture coordinates: x = -10 gives i0 = 10, and x = FrameWidth - 5 gives i1 = 5
// for a picture wider than that. A picture wholly outside comes out with i0 >= i1 or j0 >= j1,
// which the caller must test.
ClipRect ClipToFrame(const Picture& picture, int x, int y) {
  ClipRect r;
  r.i0 = x < 0 ? -x : 0;
  r.j0 = y < 0 ? -y : 0;
  r.i1 = picture.width;
  r.j1 = picture.height;
  if (x + r.i1 > FrameWidth) r.i1 = FrameWidth - x;
  if (y + r.j1 > FrameHeight) r.j1 = FrameHeight - y;
  return r;
}

// Runs pixelOp(destination, source) over every visible pixel of the picture at (x, y);
// fourAtOnce(destination, source, count) first does as many of a row's pixels as it
// can, four at a time, and returns how many it did.
template <typename PixelOp, typename FourAtOnce>
void ForEachVisiblePixel(const Picture& picture, int x, int y, PixelOp pixelOp, FourAtOnce fourAtOnce) {
  // A record cleared by FreePicture has no pixels and draws nothing.
  if (picture.pixels == nullptr) return;
  const ClipRect r = ClipToFrame(picture, x, y);
  if (r.i0 >= r.i1 || r.j0 >= r.j1) return;
  for (int j = r.j0; j < r.j1; ++j) {
    const uint32_t* source = picture.pixels + static_cast<long>(j) * picture.width;
    // Offset by x so that one index i serves both rows: at x = -10 the loop starts at i = 10,
    // which is frame column 0.
    uint32_t* target = FrameBuffer + (y + j) * FrameWidth + x;
    const int done = fourAtOnce(target + r.i0, source + r.i0, r.i1 - r.i0);
    for (int i = r.i0 + done; i < r.i1; ++i) target[i] = pixelOp(target[i], source[i]);
  }
}

constexpr uint32_t FourthByte = 0xFF000000u;

#if defined(__SSE2__)
using Four = __m128i;
inline Four Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const Four*>(p)); }
inline void Store(uint32_t* p, Four v) { _mm_storeu_si128(reinterpret_cast<Four*>(p), v); }
// The colour bytes of colour, the fourth bytes of old.
inline Four KeepFourthBytes(Four colour, Four old) {
  const Four mask = _mm_set1_epi32(0x00FFFFFF);
  return _mm_or_si128(_mm_and_si128(colour, mask), _mm_andnot_si128(mask, old));
}

// The low 16 bits of each product s x b hold the 8 bits that are kept.
int ScaleFour(uint32_t* target, const uint32_t* source, int count, uint32_t b) {
  // Keeping only 16 bits of the product matches the one-pixel form's & 0xFF, so brightness above
  // 256 wraps and does not saturate: 200 x 512 = 102400 keeps 36864, and >> 8 gives 144, the same
  // as 400 & 0xFF.
  const Four zero = _mm_setzero_si128(), factor = _mm_set1_epi16(static_cast<short>(b));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const Four s = Load(source + i);
    const Four lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), factor), 8);
    const Four hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), factor), 8);
    // After the shift each lane is at most 255, so the saturating pack changes no value.
    Store(target + i, KeepFourthBytes(_mm_packus_epi16(lo, hi), Load(target + i)));
  }
  return i;
}

// The same eight pixels at a time where the processor has AVX2 (the 256-bit unpacks
// and the pack work within each half, so the pixels keep their order), then four.
__attribute__((target("avx2"))) int ScaleEightThenFour(uint32_t* target, const uint32_t* source, int count, uint32_t b) {
  const __m256i zero = _mm256_setzero_si256(), factor = _mm256_set1_epi16(static_cast<short>(b));
  const __m256i mask = _mm256_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), factor), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), factor), 8);
    __m256i* at = reinterpret_cast<__m256i*>(target + i);
    // The blend takes the scaled byte where the mask byte is 0xFF and the old target byte where it
    // is 0, which keeps the fourth bytes.
    _mm256_storeu_si256(at, _mm256_blendv_epi8(_mm256_loadu_si256(at), _mm256_packus_epi16(lo, hi), mask));
  }
  // Returns the total done from the row's start: for count 15, 8 here and 4 in ScaleFour make 12,
  // leaving 3 to the caller.
  return i + ScaleFour(target + i, source + i, count - i, b);
}

// A sum above 255 is 255 whatever the addend past 255, so the addend saturates too.
int AddFour(uint32_t* target, const uint32_t* source, int count, uint32_t a) {
  const Four addend = _mm_set1_epi8(static_cast<char>(a > 255 ? 255 : a));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    // The addend goes into the fourth bytes as well, but KeepFourthBytes throws those sums away.
    Store(target + i, KeepFourthBytes(_mm_adds_epu8(Load(source + i), addend), Load(target + i)));
  }
  return i;
}

int KeyFour(uint32_t* target, const uint32_t* source, int count, uint32_t key) {
  const Four k = _mm_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const Four s = Load(source + i);
    // All 32 bits are compared, so the key's fourth byte has to match too; pixels from LoadTga
    // have 0 there.
    const Four transparent = _mm_cmpeq_epi32(s, k);
    Store(target + i, _mm_or_si128(_mm_and_si128(transparent, Load(target + i)), _mm_andnot_si128(transparent, s)));
  }
  return i;
}
// Compiled for AVX2 whatever the rest of the build targets, so it may be called only after
// PixelFormRuns has confirmed the form.
__attribute__((target("avx2"))) int KeyEightThenFour(uint32_t* target, const uint32_t* source, int count, uint32_t key) {
  const __m256i k = _mm256_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    __m256i* at = reinterpret_cast<__m256i*>(target + i);
    _mm256_storeu_si256(at, _mm256_blendv_epi8(s, _mm256_loadu_si256(at), _mm256_cmpeq_epi32(s, k)));
  }
  return i + KeyFour(target + i, source + i, count - i, key);
}
#else
// Without SSE2 these report 0 pixels done, which leaves the whole row to the one-pixel lambda.
int ScaleFour(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
int KeyEightThenFour(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
int ScaleEightThenFour(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
int AddFour(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
int KeyFour(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
#endif

}  // namespace

void BlitScaledAs(PixelForm form, const Picture& picture, int16_t x, int16_t y, uint16_t brightness) {
  const uint32_t b = brightness;
  // If AVX2 is asked for but does not run here, eight is false and four is true, so the blit falls
  // back to ScaleFour.
  const bool eight = form == PixelForm::Avx2 && PixelFormRuns(form);
  const bool four = form != PixelForm::OneAtATime;
  ForEachVisiblePixel(
      picture, x, y,
      [b](uint32_t target, uint32_t source) {
        // Brightness is in 1/256 steps: 256 leaves a channel as it is and 128 halves it.
        const uint32_t blue = ((source & 0xFF) * b >> 8) & 0xFF;
        const uint32_t green = (((source >> 8) & 0xFF) * b >> 8) & 0xFF;
        const uint32_t red = (((source >> 16) & 0xFF) * b >> 8) & 0xFF;
        return (target & FourthByte) | blue | (green << 8) | (red << 16);
      },
      [b, eight, four](uint32_t* target, const uint32_t* source, int count) {
        return eight  ? ScaleEightThenFour(target, source, count, b)
               : four ? ScaleFour(target, source, count, b)
                      : 0;
      });
}

void BlitScaled(const Picture& picture, int16_t x, int16_t y, uint16_t brightness) {
  BlitScaledAs(WidestPixelForm(), picture, x, y, brightness);
}

void BlitAdditive(const Picture& picture, int16_t x, int16_t y, uint16_t addend) {
  const uint32_t a = addend;
  auto add = [a](uint32_t channel) {
    // The sum is formed in 32 bits, so even an addend of 65535 cannot wrap before the clamp.
    const uint32_t sum = channel + a;
    return sum > 255 ? 255u : sum;
  };
  ForEachVisiblePixel(
      picture, x, y,
      [add](uint32_t target, uint32_t source) {
        return (target & FourthByte) | add(source & 0xFF) | (add((source >> 8) & 0xFF) << 8) |
               (add((source >> 16) & 0xFF) << 16);
      },
      [a](uint32_t* target, const uint32_t* source, int count) { return AddFour(target, source, count, a); });
}

void BlitKeyedAs(PixelForm form, const Picture& picture, int16_t x, int16_t y, uint32_t key) {
  const bool eight = form == PixelForm::Avx2 && PixelFormRuns(form);
  const bool four = form != PixelForm::OneAtATime;
  ForEachVisiblePixel(
      picture, x, y, [key](uint32_t target, uint32_t source) { return source != key ? source : target; },
      [key, eight, four](uint32_t* target, const uint32_t* source, int count) {
        return eight  ? KeyEightThenFour(target, source, count, key)
               : four ? KeyFour(target, source, count, key)
                      : 0;
      });
}

void BlitKeyed(const Picture& picture, int16_t x, int16_t y, uint32_t key) {
  BlitKeyedAs(WidestPixelForm(), picture, x, y, key);
}

void HLine(uint16_t y, uint16_t x, uint16_t n, uint32_t value) {
  if (y >= FrameHeight || x >= FrameWidth) return;
  // x + n is computed as int, so a large n is cut at the right edge and does not wrap at 16 bits;
  // n = 0 draws nothing.
  const int end = x + n > FrameWidth ? FrameWidth : x + n;
  uint32_t* row = FrameBuffer + y * FrameWidth;
  for (int i = x; i < end; ++i) row[i] = value;
}
