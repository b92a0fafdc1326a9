// The smearing blur of blits.h: one pass, and many passes in one sweep.
#include "base/frame_buffer.h"
#include "fx/blits.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr int BlurFirst = 1;
constexpr int BlurEnd = FramePixels - FrameWidth;  // the last row is left alone
constexpr int Last = BlurEnd - 1;                  // the last pixel a pass writes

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

constexpr int PlainGroupLimit = 8;  // more chains than this run out of registers

void PlainPasses(int group) {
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

#if defined(__SSE2__)
// G passes in one sweep as above, but with pass q trailing pass q - 1 by two
// pixels: the right neighbour pass q needs was then made by pass q - 1 a step
// earlier, so every pass of a step works at once, each in a lane of up to five
// registers (lane 0 of the first holds pass 0). A step moves the lanes up by one,
// the next source pixel entering lane 0, and averages. The steps where some pass
// lies before its first pixel or past its last one go pass by pass, here.
//
// The registers hold the complements of the colours: for bytes, 255 - the rounded-up
// average of 255 - a and 255 - b is floor((a + b) / 2), so one byte average per
// register is the whole step, the shortest chain a step can have. The fourth bytes
// are 255 throughout, 0 once complemented back.
template <int G>
struct LaneSweep {
  static_assert(G >= 1 && G <= 20);
  static constexpr int Registers = (G + 3) / 4;
  static constexpr int Lag = 2 * (G - 1);  // the last pass is this many pixels behind the first
  static constexpr int First = BlurFirst + Lag;  // the first step every pass works in
  static constexpr int OutRegister = (G - 1) / 4, OutShift = 4 * ((G - 1) % 4);
  uint32_t* const pixels = FrameBuffer;
  const uint32_t edge = pixels[BlurEnd] & 0x00FFFFFFu;  // never written: feeds the last pixel of every pass
  alignas(16) uint32_t left[4 * Registers] = {};

  LaneSweep() {
    for (int q = 0; q < G; ++q) left[q] = pixels[0] & 0x00FFFFFFu;
    for (int s = BlurFirst; s < First; ++s) EdgeStep(s);
  }
  // Step s: pass q works on pixel s - 2q, taking pixel s - 2q + 1 of pass q - 1,
  // which that pass made in step s - 1 (so the passes go from the last down).
  void EdgeStep(int s) {
    for (int q = G - 1; q >= 0; --q) {
      const int n = s - 2 * q;
      if (n < BlurFirst || n > Last) continue;
      const uint32_t right = q == 0 ? pixels[n + 1] & 0x00FFFFFFu : (n == Last ? edge : left[q - 1]);
      left[q] = AverageClearColour(left[q], right);
      if (q == G - 1) pixels[n] = left[q];
    }
  }
  // The lanes as the registers hold them, and back.
  void Load(__m128i* lanes) const {
    for (int k = 0; k < Registers; ++k) {
      lanes[k] = _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(left + 4 * k)), _mm_set1_epi32(-1));
    }
  }
  void StoreAndFinish(const __m128i* lanes) {
    for (int k = 0; k < Registers; ++k) {
      _mm_store_si128(reinterpret_cast<__m128i*>(left + 4 * k), _mm_xor_si128(lanes[k], _mm_set1_epi32(-1)));
    }
    for (int s = Last + 1; s <= Last + Lag; ++s) EdgeStep(s);
  }
  // The complement of the source pixel that enters in step s, and the pixel the last pass made.
  uint32_t Entering(int s) const { return ~(pixels[s + 1] & 0x00FFFFFFu); }
  void Leave(int s, const __m128i* lanes) {
    pixels[s - Lag] = ~static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(lanes[OutRegister], OutShift)));
  }
};

// Moving the lanes up takes a shift and an or per register.
template <int G>
void BlurPassLanesSse2() {
  LaneSweep<G> sweep;
  constexpr int Registers = LaneSweep<G>::Registers;
  __m128i lanes[Registers];
  sweep.Load(lanes);
  for (int s = LaneSweep<G>::First; s <= Last; ++s) {
    __m128i right[Registers];
    right[0] = _mm_or_si128(_mm_slli_si128(lanes[0], 4), _mm_cvtsi32_si128(static_cast<int>(sweep.Entering(s))));
    for (int k = 1; k < Registers; ++k) right[k] = _mm_or_si128(_mm_slli_si128(lanes[k], 4), _mm_srli_si128(lanes[k - 1], 12));
    for (int k = 0; k < Registers; ++k) lanes[k] = _mm_avg_epu8(lanes[k], right[k]);
    sweep.Leave(s, lanes);
  }
  sweep.StoreAndFinish(lanes);
}

// Where the processor has AVX2 it has the byte alignment too, one instruction for
// the shift and the or, which shortens each step's chain by a third.
template <int G>
__attribute__((target("avx2"))) void BlurPassLanesAvx2() {
  LaneSweep<G> sweep;
  constexpr int Registers = LaneSweep<G>::Registers;
  __m128i lanes[Registers];
  sweep.Load(lanes);
  for (int s = LaneSweep<G>::First; s <= Last; ++s) {
    __m128i right[Registers];
    // The entering pixel comes from lane 3 of the second operand.
    right[0] = _mm_alignr_epi8(lanes[0], _mm_set1_epi32(static_cast<int>(sweep.Entering(s))), 12);
    for (int k = 1; k < Registers; ++k) right[k] = _mm_alignr_epi8(lanes[k], lanes[k - 1], 12);
    for (int k = 0; k < Registers; ++k) lanes[k] = _mm_avg_epu8(lanes[k], right[k]);
    sweep.Leave(s, lanes);
  }
  sweep.StoreAndFinish(lanes);
}

constexpr int LanesGroupLimit = 20;  // five registers of lanes
// Up to this many passes the plain chains are quicker than moving lanes.
constexpr int PlainBelowLanes = 3;

template <template <int> class Run>
void LanePasses(int group) {
  switch (group) {
    case 4: Run<4>::Go(); break;
    case 5: Run<5>::Go(); break;
    case 6: Run<6>::Go(); break;
    case 7: Run<7>::Go(); break;
    case 8: Run<8>::Go(); break;
    case 9: Run<9>::Go(); break;
    case 10: Run<10>::Go(); break;
    case 11: Run<11>::Go(); break;
    case 12: Run<12>::Go(); break;
    case 13: Run<13>::Go(); break;
    case 14: Run<14>::Go(); break;
    case 15: Run<15>::Go(); break;
    case 16: Run<16>::Go(); break;
    case 17: Run<17>::Go(); break;
    case 18: Run<18>::Go(); break;
    case 19: Run<19>::Go(); break;
    case 20: Run<20>::Go(); break;
    default: PlainPasses(group); break;
  }
}
template <int G>
struct Sse2Lanes {
  static void Go() { BlurPassLanesSse2<G>(); }
};
template <int G>
struct Avx2Lanes {
  static void Go() { BlurPassLanesAvx2<G>(); }
};
#endif

// Groups of nearly equal size: 17 passes with a limit of 8 run as 6 + 6 + 5, not
// 8 + 8 + 1, since a small group is bound by its chain's latency rather than its work.
void RunInGroups(int passes, int limit, void (*run)(int group)) {
  const int groups = (passes + limit - 1) / limit;
  for (int g = 0; g < groups; ++g) {
    const int group = passes / (groups - g) + (passes % (groups - g) != 0 ? 1 : 0);
    run(group);
    passes -= group;
  }
}

}  // namespace

void BlurRowsRepeatedAs(PixelForm form, int passes) {
  if (passes <= 0) return;
#if defined(__SSE2__)
  if (passes > PlainBelowLanes && form == PixelForm::Avx2 && PixelFormRuns(form)) {
    RunInGroups(passes, LanesGroupLimit, LanePasses<Avx2Lanes>);
    return;
  }
  if (passes > PlainBelowLanes && form != PixelForm::OneAtATime) {
    RunInGroups(passes, LanesGroupLimit, LanePasses<Sse2Lanes>);
    return;
  }
#endif
  (void)form;
  RunInGroups(passes, PlainGroupLimit, PlainPasses);
}

void BlurRowsRepeated(int passes) { BlurRowsRepeatedAs(WidestPixelForm(), passes); }
