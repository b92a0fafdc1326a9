#include "fx/warp_grid.h"

#include <cstring>

#include "base/frame_buffer.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

WarpCell WarpGrid[WarpGridColumns * WarpGridRows];

uint8_t WrapCorrection(uint8_t a, uint8_t b) {
  const int d = a - b;
  if (d >= 200) return 255;
  if (d <= -200) return 1;
  return 0;
}

namespace {

// One channel (u, v or shade) of a block in fixed point with 8 fractional bits.
struct BlockChannel {
  int32_t left;    // value at the start of the current block row
  int32_t down;    // subtracted from left after each block row
  int32_t across;  // added from pixel to pixel along a row
};

// A block is mapped as the parallelogram spanned by TL's right and lower
// neighbours. A pair of values 200 or more apart is taken to straddle the
// wrap; the correction adds 255 x 65536 (or 65536), which changes nothing in
// bits 8 to 15 beyond stepping the short way round.
BlockChannel SetUpChannel(uint8_t tl, uint8_t tr, uint8_t bl) {
  const int32_t h = WrapCorrection(tr, tl);
  const int32_t v = WrapCorrection(bl, tl);
  BlockChannel c;
  c.left = tl * 256;
  c.down = ((tl - bl - v * 256) * 256) / 4;
  c.across = (tr * 256 - tl * 256 + h * 65536) / 4;
  return c;
}

}  // namespace

namespace {

// keep is 0xFF000000 to keep each pixel's fourth byte, 0 to make it 0.
void RenderWarpGridOneAtATime(const Picture& texture, uint32_t keep) {
  const uint32_t* texels = texture.pixels;
  for (int bx = 0; bx < WarpGridColumns - 1; ++bx) {
    for (int by = 0; by < WarpGridRows - 1; ++by) {
      const WarpCell& tl = WarpCellAt(bx, by);
      const WarpCell& tr = WarpCellAt(bx + 1, by);
      const WarpCell& bl = WarpCellAt(bx, by + 1);
      BlockChannel u = SetUpChannel(tl.u, tr.u, bl.u);
      BlockChannel v = SetUpChannel(tl.v, tr.v, bl.v);
      BlockChannel shade = SetUpChannel(tl.shade, tr.shade, bl.shade);
      uint32_t* row = FrameBuffer + (4 * by) * FrameWidth + 4 * bx;
      for (int py = 0; py < 4; ++py, row += FrameWidth) {
        // Unsigned arithmetic: the far corner of a block can run below zero,
        // and only bits 8-15 (texel) and 16-23 (colour) of the results are used,
        // which wrap-around leaves exactly as they would be.
        uint32_t cu = static_cast<uint32_t>(u.left);
        uint32_t cv = static_cast<uint32_t>(v.left);
        uint32_t cs = static_cast<uint32_t>(shade.left);
        for (int px = 0; px < 4; ++px) {
          const uint32_t texel = texels[((cv >> 8) & 0xFF) * 256 + ((cu >> 8) & 0xFF)];
          const uint32_t blue = ((texel & 0xFF) * cs >> 16) & 0xFF;
          const uint32_t green = (((texel >> 8) & 0xFF) * cs >> 16) & 0xFF;
          const uint32_t red = (((texel >> 16) & 0xFF) * cs >> 16) & 0xFF;
          row[px] = (row[px] & keep) | blue | (green << 8) | (red << 16);
          cu += static_cast<uint32_t>(u.across);
          cv += static_cast<uint32_t>(v.across);
          cs += static_cast<uint32_t>(shade.across);
        }
        u.left -= u.down;
        v.left -= v.down;
        shade.left -= shade.down;
      }
    }
  }
}

}  // namespace

void RenderWarpGridReadable(const Picture& texture) {
  if (texture.pixels == nullptr || texture.width != 256 || texture.height != 256) return;
  RenderWarpGridOneAtATime(texture, 0xFF000000u);
}

namespace {

#if defined(__SSE2__)
// Four pixels of a block row at once. Only bits 16-23 of texel byte x shade count,
// and of the shade's bits only 0-23: with the shade split into its low 16 bits
// (lo) and the rest (hi), those bits are (byte x lo) >> 16 plus byte x hi, modulo
// 256, which 16-bit lanes give exactly (a high and a low product).
inline __m128i ShadeTexels(__m128i texels, __m128i shades) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_set1_epi16(0x00FF);
  const __m128i s01 = _mm_unpacklo_epi32(shades, shades);  // s0 s0 s1 s1
  const __m128i s23 = _mm_unpackhi_epi32(shades, shades);
  const __m128i lo01 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s01, 0x00), 0x00);
  const __m128i hi01 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s01, 0x55), 0x55);
  const __m128i lo23 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s23, 0x00), 0x00);
  const __m128i hi23 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s23, 0x55), 0x55);
  const __m128i t01 = _mm_unpacklo_epi8(texels, zero);
  const __m128i t23 = _mm_unpackhi_epi8(texels, zero);
  const __m128i c01 = _mm_and_si128(_mm_add_epi16(_mm_mulhi_epu16(t01, lo01), _mm_mullo_epi16(t01, hi01)), bytes);
  const __m128i c23 = _mm_and_si128(_mm_add_epi16(_mm_mulhi_epu16(t23, lo23), _mm_mullo_epi16(t23, hi23)), bytes);
  return _mm_packus_epi16(c01, c23);
}

// 0, 1, 2 and 3 steps across a block row.
inline __m128i Columns(int32_t across) {
  const uint32_t a = static_cast<uint32_t>(across);
  return _mm_set_epi32(static_cast<int>(3 * a), static_cast<int>(2 * a), static_cast<int>(a), 0);
}

void RenderWarpGridSse2(const Picture& texture, uint32_t keep) {
  const uint32_t* texels = texture.pixels;
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF), kept = _mm_set1_epi32(static_cast<int>(keep));
  const __m128i texelRow = _mm_set1_epi32(0xFF00), texelColumn = _mm_set1_epi32(0xFF);
  for (int by = 0; by < WarpGridRows - 1; ++by) {
    for (int bx = 0; bx < WarpGridColumns - 1; ++bx) {
      const WarpCell& tl = WarpCellAt(bx, by);
      const WarpCell& tr = WarpCellAt(bx + 1, by);
      const WarpCell& bl = WarpCellAt(bx, by + 1);
      BlockChannel u = SetUpChannel(tl.u, tr.u, bl.u);
      BlockChannel v = SetUpChannel(tl.v, tr.v, bl.v);
      BlockChannel shade = SetUpChannel(tl.shade, tr.shade, bl.shade);
      // px x across for the four columns, wrapping as the running sums do.
      const __m128i uAcross = Columns(u.across);
      const __m128i vAcross = Columns(v.across);
      const __m128i sAcross = Columns(shade.across);
      uint32_t* row = FrameBuffer + (4 * by) * FrameWidth + 4 * bx;
      for (int py = 0; py < 4; ++py, row += FrameWidth) {
        const __m128i cu = _mm_add_epi32(_mm_set1_epi32(u.left), uAcross);
        const __m128i cv = _mm_add_epi32(_mm_set1_epi32(v.left), vAcross);
        const __m128i cs = _mm_add_epi32(_mm_set1_epi32(shade.left), sAcross);
        const __m128i index =
            _mm_or_si128(_mm_and_si128(cv, texelRow), _mm_and_si128(_mm_srli_epi32(cu, 8), texelColumn));
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        const __m128i fetched = _mm_set_epi32(static_cast<int>(texels[at[3]]), static_cast<int>(texels[at[2]]),
                                              static_cast<int>(texels[at[1]]), static_cast<int>(texels[at[0]]));
        const __m128i shaded = ShadeTexels(fetched, cs);
        __m128i* target = reinterpret_cast<__m128i*>(row);
        const __m128i old = _mm_loadu_si128(target);
        _mm_storeu_si128(target, _mm_or_si128(_mm_and_si128(shaded, colour), _mm_and_si128(kept, old)));
        u.left -= u.down;
        v.left -= v.down;
        shade.left -= shade.down;
      }
    }
  }
}

// Two blocks side by side at once, eight pixels of a screen row: the lanes of the
// first block in the low half of each register, of the second in the high half. The
// 256-bit unpacks and shuffles work within each half, so the shading above carries
// over lane for lane.
__attribute__((target("avx2"))) inline __m256i ShadeTexelsAvx2(__m256i texels, __m256i shades) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bytes = _mm256_set1_epi16(0x00FF);
  // Each pixel's shade, low 16 bits (lo) or the next 16 (hi), in the four 16-bit
  // lanes of its texel's bytes, for pixels 0 and 1 (01) or 2 and 3 (23) of each half.
  const __m256i lo01 = _mm256_shuffle_epi8(shades, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
  const __m256i hi01 = _mm256_shuffle_epi8(shades, _mm256_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7, 2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7));
  const __m256i lo23 = _mm256_shuffle_epi8(shades, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
  const __m256i hi23 = _mm256_shuffle_epi8(shades, _mm256_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15, 10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15));
  const __m256i t01 = _mm256_unpacklo_epi8(texels, zero);
  const __m256i t23 = _mm256_unpackhi_epi8(texels, zero);
  const __m256i c01 =
      _mm256_and_si256(_mm256_add_epi16(_mm256_mulhi_epu16(t01, lo01), _mm256_mullo_epi16(t01, hi01)), bytes);
  const __m256i c23 =
      _mm256_and_si256(_mm256_add_epi16(_mm256_mulhi_epu16(t23, lo23), _mm256_mullo_epi16(t23, hi23)), bytes);
  return _mm256_packus_epi16(c01, c23);
}

// The texels at eight indices by plain loads (a gather waits longer here), the
// indices taken from the register two at a time rather than through memory.
__attribute__((target("avx2"))) inline __m256i EightTexelsAvx2(const uint32_t* texels, __m256i index) {
  const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
  const uint64_t a = static_cast<uint64_t>(_mm_cvtsi128_si64(low));
  const uint64_t b = static_cast<uint64_t>(_mm_extract_epi64(low, 1));
  const uint64_t c = static_cast<uint64_t>(_mm_cvtsi128_si64(high));
  const uint64_t d = static_cast<uint64_t>(_mm_extract_epi64(high, 1));
  const auto at = [texels](uint64_t k) { return static_cast<int>(texels[static_cast<uint32_t>(k)]); };
  return _mm256_setr_epi32(at(a), at(a >> 32), at(b), at(b >> 32), at(c), at(c >> 32), at(d), at(d >> 32));
}

// WrapCorrection of eight pairs at once: d = a - b, 255 where d >= 200, 1 where d <= -200.
__attribute__((target("avx2"))) inline __m256i WrapCorrections(__m256i d) {
  const __m256i above = _mm256_cmpgt_epi32(d, _mm256_set1_epi32(199));
  const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(-199), d);
  return _mm256_or_si256(_mm256_and_si256(above, _mm256_set1_epi32(255)), _mm256_and_si256(below, _mm256_set1_epi32(1)));
}

// Signed division by 4, truncating towards zero as C++ does.
__attribute__((target("avx2"))) inline __m256i DivideBy4(__m256i x) {
  const __m256i roundUp = _mm256_and_si256(_mm256_srai_epi32(x, 31), _mm256_set1_epi32(3));
  return _mm256_srai_epi32(_mm256_add_epi32(x, roundUp), 2);
}

// SetUpChannel for eight blocks side by side, one in each lane: the channel is the
// byte at shift of each cell.
struct BlockChannels {
  __m256i left, down, across;
};
__attribute__((target("avx2"))) inline BlockChannels SetUpChannels(__m256i tl, __m256i tr, __m256i bl, int shift) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i t = _mm256_and_si256(_mm256_srli_epi32(tl, shift), byte);
  const __m256i r = _mm256_and_si256(_mm256_srli_epi32(tr, shift), byte);
  const __m256i b = _mm256_and_si256(_mm256_srli_epi32(bl, shift), byte);
  const __m256i across = _mm256_sub_epi32(r, t), down = _mm256_sub_epi32(t, b);
  BlockChannels c;
  c.left = _mm256_slli_epi32(t, 8);
  // (tl - bl - v x 256) x 256 / 4 and (tr x 256 - tl x 256 + h x 65536) / 4
  c.down = DivideBy4(_mm256_sub_epi32(_mm256_slli_epi32(down, 8), _mm256_slli_epi32(WrapCorrections(_mm256_sub_epi32(b, t)), 16)));
  c.across = DivideBy4(_mm256_add_epi32(_mm256_slli_epi32(across, 8), _mm256_slli_epi32(WrapCorrections(across), 16)));
  return c;
}

// Eight blocks side by side at once, lane k holding block bx + k: the set-up of the
// eight is the same arithmetic in eight lanes, and each of a block's sixteen pixels
// is one step of the eight. The four pixels of a row of each block then stand in
// the same lane of four registers, and a transposition puts the 32 pixels of the
// screen row in order.
template <bool KeepFourthByte>
__attribute__((target("avx2"))) void RenderWarpGridAvx2(const Picture& texture) {
  const uint32_t* texels = texture.pixels;
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i texelRow = _mm256_set1_epi32(0xFF00), texelColumn = _mm256_set1_epi32(0xFF);
  static_assert((WarpGridColumns - 1) % 8 == 0);
  alignas(32) uint32_t top[WarpGridColumns], bottom[WarpGridColumns];
  for (int by = 0; by < WarpGridRows - 1; ++by) {
    for (int i = 0; i < WarpGridColumns; ++i) {
      std::memcpy(&top[i], &WarpCellAt(i, by), 4);
      std::memcpy(&bottom[i], &WarpCellAt(i, by + 1), 4);
    }
    for (int bx = 0; bx < WarpGridColumns - 1; bx += 8) {
      const __m256i tl = _mm256_load_si256(reinterpret_cast<const __m256i*>(top + bx));
      const __m256i tr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + bx + 1));
      const __m256i bl = _mm256_load_si256(reinterpret_cast<const __m256i*>(bottom + bx));
      BlockChannels u = SetUpChannels(tl, tr, bl, 0);
      BlockChannels v = SetUpChannels(tl, tr, bl, 8);
      BlockChannels shade = SetUpChannels(tl, tr, bl, 16);
      uint32_t* row = FrameBuffer + (4 * by) * FrameWidth + 4 * bx;
      for (int py = 0; py < 4; ++py, row += FrameWidth) {
        __m256i cu = u.left, cv = v.left, cs = shade.left;
        __m256i out[4];
        for (int px = 0; px < 4; ++px) {
          const __m256i index =
              _mm256_or_si256(_mm256_and_si256(cv, texelRow), _mm256_and_si256(_mm256_srli_epi32(cu, 8), texelColumn));
          const __m256i fetched = EightTexelsAvx2(texels, index);
          out[px] = ShadeTexelsAvx2(fetched, cs);
          cu = _mm256_add_epi32(cu, u.across);
          cv = _mm256_add_epi32(cv, v.across);
          cs = _mm256_add_epi32(cs, shade.across);
        }
        // Lane k of out[px] is pixel 4k + px (blocks 4 to 7 in the high halves).
        const __m256i a = _mm256_unpacklo_epi32(out[0], out[1]), b = _mm256_unpacklo_epi32(out[2], out[3]);
        const __m256i c = _mm256_unpackhi_epi32(out[0], out[1]), d = _mm256_unpackhi_epi32(out[2], out[3]);
        const __m256i blocks04 = _mm256_unpacklo_epi64(a, b), blocks15 = _mm256_unpackhi_epi64(a, b);
        const __m256i blocks26 = _mm256_unpacklo_epi64(c, d), blocks37 = _mm256_unpackhi_epi64(c, d);
        const __m256i pixels[4] = {
            _mm256_permute2x128_si256(blocks04, blocks15, 0x20), _mm256_permute2x128_si256(blocks26, blocks37, 0x20),
            _mm256_permute2x128_si256(blocks04, blocks15, 0x31), _mm256_permute2x128_si256(blocks26, blocks37, 0x31)};
        for (int k = 0; k < 4; ++k) {
          __m256i* target = reinterpret_cast<__m256i*>(row + 8 * k);
          if (KeepFourthByte) {
            _mm256_storeu_si256(target, _mm256_blendv_epi8(_mm256_loadu_si256(target), pixels[k], colour));
          } else {
            _mm256_storeu_si256(target, _mm256_and_si256(pixels[k], colour));
          }
        }
        u.left = _mm256_sub_epi32(u.left, u.down);
        v.left = _mm256_sub_epi32(v.left, v.down);
        shade.left = _mm256_sub_epi32(shade.left, shade.down);
      }
    }
  }
}
#endif

void RenderWarpGridWith(PixelForm form, const Picture& texture, uint32_t keep) {
#if defined(__SSE2__)
  if (form == PixelForm::Avx2 && PixelFormRuns(form)) {
    if (keep != 0) {
      RenderWarpGridAvx2<true>(texture);
    } else {
      RenderWarpGridAvx2<false>(texture);
    }
    return;
  }
  if (form != PixelForm::OneAtATime) {
    RenderWarpGridSse2(texture, keep);
    return;
  }
#endif
  (void)form;
  RenderWarpGridOneAtATime(texture, keep);
}

bool Drawable(const Picture& texture) {
  return texture.pixels != nullptr && texture.width == 256 && texture.height == 256;
}

}  // namespace

void RenderWarpGridAs(PixelForm form, const Picture& texture) {
  if (Drawable(texture)) RenderWarpGridWith(form, texture, 0xFF000000u);
}

void RenderWarpGrid(const Picture& texture) { RenderWarpGridAs(WidestPixelForm(), texture); }

void RenderWarpGridOverBlackAs(PixelForm form, const Picture& texture) {
  if (Drawable(texture)) {
    RenderWarpGridWith(form, texture, 0);
  } else {
    FillFrame(0);
  }
}

void RenderWarpGridOverBlack(const Picture& texture) { RenderWarpGridOverBlackAs(WidestPixelForm(), texture); }
