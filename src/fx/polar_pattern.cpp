/*
 * Draws a full frame by adding, for each pixel, the distance and angle bytes of four shifted views
 * into PolarTable and using the two wrapped sums as a texture index. PolarPattern picks the widest
 * form; PolarPatternAs checks the texture, turns the points into table pointers and hands them to
 * one of three loops that give the same pixels. ComputePolarTable has to run first: on the zeroed
 * table all pixels would take texel number offset.
 */
#include "fx/polar_pattern.h"

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Table column x + px of each point; the table is stored column by column,
// so walking y inside x reads all four streams in memory order.
struct PolarStreams {
  // Pointers into the shared PolarTable, not copies; adding x * PolarTableStride + y * 2 to one
  // gives that point's byte pair for screen pixel (x, y).
  const uint8_t* columns[4];
};

PolarStreams StreamsOf(const PolarPoint points[4]) {
  PolarStreams streams;
  for (int k = 0; k < 4; ++k) {
    // Row 199 plus a y of 200 is 399, the last pair of a table column; a larger y would run into
    // the next column. x needs no limit, since 255 + 319 = 574 stays below the 640 columns.
    const int py = points[k].y <= FrameHeight ? points[k].y : FrameHeight;
    streams.columns[k] = PolarTable + points[k].x * PolarTableStride + py * 2;
  }
  return streams;
}

void PolarPatternOneAtATime(const PolarStreams& streams, uint8_t offset, const uint32_t* texels) {
  const uint8_t* const* columns = streams.columns;
  for (int x = 0; x < FrameWidth; ++x) {
    const int base = x * PolarTableStride;
    uint32_t* target = FrameBuffer + x;
    for (int y = 0; y < FrameHeight; ++y) {
      const int at = base + y * 2;
      // Negative angles were stored modulo 256, so plain byte sums still wrap to the right row.
      // Distances 60 + 70 + 80 + 50 with offset 10 give 270, and the mask leaves column 14.
      const uint32_t distance = columns[0][at] + columns[1][at] + columns[2][at] + columns[3][at] + offset;
      const uint32_t angle = columns[0][at + 1] + columns[1][at + 1] + columns[2][at + 1] + columns[3][at + 1];
      target[y * FrameWidth] = texels[(angle & 0xFF) * 256 + (distance & 0xFF)];
    }
  }
}

#if defined(__SSE2__)
// Eight pixels of a column at once. Only the low 8 bits of each sum count, so the
// byte pairs (distance, angle) add as bytes, wrapping; read as a 16-bit value a
// pair is then angle x 256 + distance, the texel's index itself. Four columns go
// together, so that each row's four texels are stored at once.
void PolarPatternSse2(const PolarStreams& streams, uint8_t offset, const uint32_t* texels) {
  static_assert(FrameHeight % 8 == 0 && FrameWidth % 4 == 0);
  // The offset sits in the low byte of each 16-bit lane, the distance, with 0 above it for the
  // angle. Since the additions are bytewise, a distance of 250 plus 10 becomes 4 without carrying
  // into the row.
  const __m128i distanceOffset = _mm_set1_epi16(offset);
  for (int x = 0; x < FrameWidth; x += 4) {
    uint32_t* target = FrameBuffer + x;
    for (int y = 0; y < FrameHeight; y += 8, target += 8 * FrameWidth) {
      alignas(16) uint16_t index[4][8];
      for (int k = 0; k < 4; ++k) {
        const int at = (x + k) * PolarTableStride + y * 2;
        __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(streams.columns[0] + at)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(streams.columns[1] + at)));
        sum = _mm_add_epi8(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(streams.columns[2] + at)));
        sum = _mm_add_epi8(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(streams.columns[3] + at)));
        _mm_store_si128(reinterpret_cast<__m128i*>(index[k]), _mm_add_epi8(sum, distanceOffset));
      }
      // index is filled by column but read by row, which turns four vertical strips into eight
      // horizontal stores.
      for (int row = 0; row < 8; ++row) {
        const __m128i four = _mm_setr_epi32(static_cast<int>(texels[index[0][row]]), static_cast<int>(texels[index[1][row]]),
                                            static_cast<int>(texels[index[2][row]]), static_cast<int>(texels[index[3][row]]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + row * FrameWidth), four);
      }
    }
  }
}

// Eight columns together where the processor has AVX2: each row's eight texels are
// stored at once.
__attribute__((target("avx2"))) void PolarPatternAvx2(const PolarStreams& streams, uint8_t offset, const uint32_t* texels) {
  // No leftover columns are handled below, so the width must divide by 8; the rows also go in
  // eights, which the SSE2 form's assertion covers.
  static_assert(FrameWidth % 8 == 0);
  const __m128i distanceOffset = _mm_set1_epi16(offset);
  for (int x = 0; x < FrameWidth; x += 8) {
    uint32_t* target = FrameBuffer + x;
    for (int y = 0; y < FrameHeight; y += 8, target += 8 * FrameWidth) {
      alignas(16) uint16_t index[8][8];
      for (int k = 0; k < 8; ++k) {
        const int at = (x + k) * PolarTableStride + y * 2;
        __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(streams.columns[0] + at)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(streams.columns[1] + at)));
        sum = _mm_add_epi8(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(streams.columns[2] + at)));
        sum = _mm_add_epi8(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(streams.columns[3] + at)));
        _mm_store_si128(reinterpret_cast<__m128i*>(index[k]), _mm_add_epi8(sum, distanceOffset));
      }
      for (int row = 0; row < 8; ++row) {
        const __m256i eight = _mm256_setr_epi32(
            static_cast<int>(texels[index[0][row]]), static_cast<int>(texels[index[1][row]]),
            static_cast<int>(texels[index[2][row]]), static_cast<int>(texels[index[3][row]]),
            static_cast<int>(texels[index[4][row]]), static_cast<int>(texels[index[5][row]]),
            static_cast<int>(texels[index[6][row]]), static_cast<int>(texels[index[7][row]]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + row * FrameWidth), eight);
      }
    }
  }
}
#endif

}  // namespace

bool PolarPatternDraws(const Picture& texture) {
  // Both index bytes can reach 255, so a lookup can touch texel 255 * 256 + 255 = 65535, the last
  // of a 256 x 256 picture.
  return texture.pixels != nullptr && texture.width == 256 && texture.height == 256;
}

void PolarPatternAs(PixelForm form, const PolarPoint points[4], uint8_t offset, const Picture& texture) {
  if (!PolarPatternDraws(texture)) return;
  const PolarStreams streams = StreamsOf(points);
#if defined(__SSE2__)
  if (form == PixelForm::Avx2 && PixelFormRuns(form)) {
    PolarPatternAvx2(streams, offset, texture.pixels);
    return;
  }
  // An Avx2 request on a processor without it lands here too and runs as SSE2.
  if (form != PixelForm::OneAtATime) {
    PolarPatternSse2(streams, offset, texture.pixels);
    return;
  }
#endif
  (void)form;
  PolarPatternOneAtATime(streams, offset, texture.pixels);
}

void PolarPattern(const PolarPoint points[4], uint8_t offset, const Picture& texture) {
  PolarPatternAs(WidestPixelForm(), points, offset, texture);
}
