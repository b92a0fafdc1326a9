#include "fx/blits.h"

#include "base/frame_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The part of a picture placed at (x, y) that lies inside the frame buffer:
// picture columns i0..i1-1 and rows j0..j1-1 (empty when i0 >= i1 or j0 >= j1).
struct ClipRect {
  int i0, i1, j0, j1;
};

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
  if (picture.pixels == nullptr) return;
  const ClipRect r = ClipToFrame(picture, x, y);
  if (r.i0 >= r.i1 || r.j0 >= r.j1) return;
  for (int j = r.j0; j < r.j1; ++j) {
    const uint32_t* source = picture.pixels + static_cast<long>(j) * picture.width;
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
  const Four zero = _mm_setzero_si128(), factor = _mm_set1_epi16(static_cast<short>(b));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const Four s = Load(source + i);
    const Four lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), factor), 8);
    const Four hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), factor), 8);
    Store(target + i, KeepFourthBytes(_mm_packus_epi16(lo, hi), Load(target + i)));
  }
  return i;
}

// A sum above 255 is 255 whatever the addend past 255, so the addend saturates too.
int AddFour(uint32_t* target, const uint32_t* source, int count, uint32_t a) {
  const Four addend = _mm_set1_epi8(static_cast<char>(a > 255 ? 255 : a));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    Store(target + i, KeepFourthBytes(_mm_adds_epu8(Load(source + i), addend), Load(target + i)));
  }
  return i;
}

int KeyFour(uint32_t* target, const uint32_t* source, int count, uint32_t key) {
  const Four k = _mm_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const Four s = Load(source + i);
    const Four transparent = _mm_cmpeq_epi32(s, k);
    Store(target + i, _mm_or_si128(_mm_and_si128(transparent, Load(target + i)), _mm_andnot_si128(transparent, s)));
  }
  return i;
}
#else
int ScaleFour(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
int AddFour(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
int KeyFour(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
#endif

}  // namespace

void BlitScaled(const Picture& picture, int16_t x, int16_t y, uint16_t brightness) {
  const uint32_t b = brightness;
  ForEachVisiblePixel(
      picture, x, y,
      [b](uint32_t target, uint32_t source) {
        const uint32_t blue = ((source & 0xFF) * b >> 8) & 0xFF;
        const uint32_t green = (((source >> 8) & 0xFF) * b >> 8) & 0xFF;
        const uint32_t red = (((source >> 16) & 0xFF) * b >> 8) & 0xFF;
        return (target & FourthByte) | blue | (green << 8) | (red << 16);
      },
      [b](uint32_t* target, const uint32_t* source, int count) { return ScaleFour(target, source, count, b); });
}

void BlitAdditive(const Picture& picture, int16_t x, int16_t y, uint16_t addend) {
  const uint32_t a = addend;
  auto add = [a](uint32_t channel) {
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

void BlitKeyed(const Picture& picture, int16_t x, int16_t y, uint32_t key) {
  ForEachVisiblePixel(
      picture, x, y, [key](uint32_t target, uint32_t source) { return source != key ? source : target; },
      [key](uint32_t* target, const uint32_t* source, int count) { return KeyFour(target, source, count, key); });
}

void HLine(uint16_t y, uint16_t x, uint16_t n, uint32_t value) {
  if (y >= FrameHeight || x >= FrameWidth) return;
  const int end = x + n > FrameWidth ? FrameWidth : x + n;
  uint32_t* row = FrameBuffer + y * FrameWidth;
  for (int i = x; i < end; ++i) row[i] = value;
}

namespace {

constexpr int BlurFirst = 1;
constexpr int BlurEnd = FramePixels - FrameWidth;  // the last row is left alone

// Channel-wise floor((a + b) / 2) of blue, green and red, fourth byte 0.
inline uint32_t AverageColour(uint32_t a, uint32_t b) {
  return (a & b & 0x00FFFFFFu) + (((a ^ b) & 0x00FEFEFEu) >> 1);
}

// The same for colours whose fourth bytes are already 0.
inline uint32_t AverageClearColour(uint32_t a, uint32_t b) { return (a & b) + (((a ^ b) & 0x00FEFEFEu) >> 1); }

}  // namespace

void BlurRows() {
  uint32_t left = FrameBuffer[BlurFirst - 1];
  for (int n = BlurFirst; n < BlurEnd; ++n) {
    left = AverageColour(left, FrameBuffer[n + 1]);
    FrameBuffer[n] = left;
  }
}

namespace {

// Runs G passes in one sweep: pass q trails pass q - 1 by one pixel and takes
// its right neighbour straight from it, so only the last pass writes memory
// and the G dependency chains overlap instead of running one after another.
// Channel values are exactly those of G separate passes.
template <int G>
void BlurPassGroup() {
  uint32_t* const pixels = FrameBuffer;
  constexpr int Last = BlurEnd - 1;  // the last pixel a pass writes
  const uint32_t edge = pixels[BlurEnd] & 0x00FFFFFFu;  // never written: feeds the last pixel of every pass
  uint32_t left[G];
  for (int q = 0; q < G; ++q) left[q] = pixels[0] & 0x00FFFFFFu;
  // Step s: pass q works on pixel s - q.
  auto edgeStep = [&](int s) {
    uint32_t right = s + 1 <= BlurEnd ? pixels[s + 1] & 0x00FFFFFFu : edge;
    for (int q = 0; q < G; ++q) {
      const int n = s - q;
      if (n < BlurFirst) break;
      if (n > Last) {
        right = edge;
        continue;
      }
      left[q] = AverageClearColour(left[q], right);
      right = left[q];
      if (q == G - 1) pixels[n] = right;
    }
  };
  for (int s = BlurFirst; s < BlurFirst + G - 1; ++s) edgeStep(s);
  for (int s = BlurFirst + G - 1; s <= Last; ++s) {
    uint32_t right = pixels[s + 1] & 0x00FFFFFFu;
    for (int q = 0; q < G; ++q) {
      left[q] = AverageClearColour(left[q], right);
      right = left[q];
    }
    pixels[s - (G - 1)] = right;
  }
  for (int s = Last + 1; s < Last + G; ++s) edgeStep(s);
}

#if defined(__SSE2__)
// Channel-wise floor((a + b) / 2) of four pixels: the byte average rounds up, so
// one comes off where the sum is odd.
inline __m128i AverageFour(__m128i a, __m128i b) {
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// G passes in one sweep as above, but with pass q trailing pass q - 1 by two
// pixels: the right neighbour pass q needs was then made by pass q - 1 a step
// earlier, so every pass of a step works at once, each in a lane of up to three
// registers (lane 0 of the first holds pass 0). A step moves the lanes up by one,
// the next source pixel entering lane 0, and averages. The steps where some pass
// lies before its first pixel or past its last one go pass by pass.
template <int G>
void BlurPassLanes() {
  static_assert(G >= 1 && G <= 12);
  constexpr int Registers = (G + 3) / 4;
  uint32_t* const pixels = FrameBuffer;
  constexpr int Last = BlurEnd - 1;
  constexpr int Lag = 2 * (G - 1);  // the last pass is this many pixels behind the first
  const uint32_t edge = pixels[BlurEnd] & 0x00FFFFFFu;
  alignas(16) uint32_t left[4 * Registers] = {};
  for (int q = 0; q < G; ++q) left[q] = pixels[0] & 0x00FFFFFFu;
  // Step s: pass q works on pixel s - 2q, taking pixel s - 2q + 1 of pass q - 1,
  // which that pass made in step s - 1 (so the passes go from the last down).
  auto edgeStep = [&](int s) {
    for (int q = G - 1; q >= 0; --q) {
      const int n = s - 2 * q;
      if (n < BlurFirst || n > Last) continue;
      const uint32_t right = q == 0 ? pixels[n + 1] & 0x00FFFFFFu : (n == Last ? edge : left[q - 1]);
      left[q] = AverageClearColour(left[q], right);
      if (q == G - 1) pixels[n] = left[q];
    }
  };
  for (int s = BlurFirst; s < BlurFirst + Lag; ++s) edgeStep(s);
  __m128i lanes[Registers];
  for (int k = 0; k < Registers; ++k) lanes[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(left + 4 * k));
  for (int s = BlurFirst + Lag; s <= Last; ++s) {
    __m128i right[Registers];
    right[0] = _mm_or_si128(_mm_slli_si128(lanes[0], 4),
                            _mm_cvtsi32_si128(static_cast<int>(pixels[s + 1] & 0x00FFFFFFu)));
    for (int k = 1; k < Registers; ++k) right[k] = _mm_or_si128(_mm_slli_si128(lanes[k], 4), _mm_srli_si128(lanes[k - 1], 12));
    for (int k = 0; k < Registers; ++k) lanes[k] = AverageFour(lanes[k], right[k]);
    pixels[s - Lag] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(lanes[(G - 1) / 4], 4 * ((G - 1) % 4))));
  }
  for (int k = 0; k < Registers; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(left + 4 * k), lanes[k]);
  for (int s = Last + 1; s <= Last + Lag; ++s) edgeStep(s);
}
#endif

#if defined(__SSE2__)
constexpr int BlurGroupLimit = 12;  // three registers of lanes
#else
constexpr int BlurGroupLimit = 8;  // more chains than this run out of registers
#endif

void BlurPasses(int group) {
#if defined(__SSE2__)
  switch (group) {
    case 12: BlurPassLanes<12>(); break;
    case 11: BlurPassLanes<11>(); break;
    case 10: BlurPassLanes<10>(); break;
    case 9: BlurPassLanes<9>(); break;
    case 1: BlurPassLanes<1>(); break;
    case 2: BlurPassLanes<2>(); break;
    case 3: BlurPassLanes<3>(); break;
    case 4: BlurPassLanes<4>(); break;
    case 5: BlurPassLanes<5>(); break;
    case 6: BlurPassLanes<6>(); break;
    case 7: BlurPassLanes<7>(); break;
    case 8: BlurPassLanes<8>(); break;
    default: break;
  }
  return;
#endif
  switch (group) {
    case 1: BlurPassGroup<1>(); break;
    case 2: BlurPassGroup<2>(); break;
    case 3: BlurPassGroup<3>(); break;
    case 4: BlurPassGroup<4>(); break;
    case 5: BlurPassGroup<5>(); break;
    case 6: BlurPassGroup<6>(); break;
    case 7: BlurPassGroup<7>(); break;
    case 8: BlurPassGroup<8>(); break;
    default: break;
  }
}

}  // namespace

void BlurRowsRepeated(int passes) {
  // Groups of nearly equal size: 17 passes run as 9 + 8 (or 6 + 6 + 5), not
  // 12 + 5 (or 8 + 8 + 1), since a small group is bound by its chain's latency
  // rather than its work.
  const int groups = (passes + BlurGroupLimit - 1) / BlurGroupLimit;
  for (int g = 0; g < groups; ++g) {
    const int group = passes / (groups - g) + (passes % (groups - g) != 0 ? 1 : 0);
    BlurPasses(group);
    passes -= group;
  }
}
