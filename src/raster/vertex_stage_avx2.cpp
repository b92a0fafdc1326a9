#include "raster/vertex_stage_avx2.h"

#if defined(VESPER_VERTEX_STAGE_AVX2)
#include <immintrin.h>

#include <cfloat>
#include <cmath>

#include "raster/triangle_clip.h"

// Four vertices in the four double lanes: every lane takes the same operations
// in the same order as the one-vertex code (products and sums in double, no
// fused multiply-add, one rounding to single at the end), so each gives the
// same bits.

namespace {

#define VESPER_AVX2 __attribute__((target("avx2")))

// Lane k of x, y, z, u: the first four values of vertex k.
struct FourLanes {
  __m128 x, y, z, u;
};

VESPER_AVX2 inline FourLanes LoadFour(const ClipVertex* v) {
  FourLanes f;
  f.x = _mm_loadu_ps(&v[0].x);
  f.y = _mm_loadu_ps(&v[1].x);
  f.z = _mm_loadu_ps(&v[2].x);
  f.u = _mm_loadu_ps(&v[3].x);
  _MM_TRANSPOSE4_PS(f.x, f.y, f.z, f.u);
  return f;
}

// Column c of (p, 1) x M, as TransformPoint forms it: ((x m0c + y m1c) + z m2c) + m3c.
VESPER_AVX2 inline __m128 TransformColumn(const Matrix4& m, int c, __m256d x, __m256d y, __m256d z) {
  __m256d sum = _mm256_mul_pd(x, _mm256_set1_pd(double(m.m[0][c])));
  sum = _mm256_add_pd(sum, _mm256_mul_pd(y, _mm256_set1_pd(double(m.m[1][c]))));
  sum = _mm256_add_pd(sum, _mm256_mul_pd(z, _mm256_set1_pd(double(m.m[2][c]))));
  sum = _mm256_add_pd(sum, _mm256_set1_pd(double(m.m[3][c])));
  return _mm256_cvtpd_ps(sum);
}

// The projected coordinate as WholeSingle makes it: rounded to a whole number
// halves to even (the sign of a zero kept), held inside the single range.
VESPER_AVX2 inline __m128 WholeSingles(__m256d value) {
  const __m256d whole = _mm256_round_pd(value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __m256d most = _mm256_set1_pd(double(FLT_MAX)), least = _mm256_set1_pd(-double(FLT_MAX));
  __m256d held = _mm256_blendv_pd(whole, most, _mm256_cmp_pd(whole, most, _CMP_GT_OQ));
  held = _mm256_blendv_pd(held, least, _mm256_cmp_pd(held, least, _CMP_LT_OQ));
  return _mm256_cvtpd_ps(held);
}

}  // namespace

VESPER_AVX2 void TransformVerticesAvx2(const Matrix4& m, const ClipVertex* in, ClipVertex* out, int count) {
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    const FourLanes v = LoadFour(in + k);
    const __m256d x = _mm256_cvtps_pd(v.x), y = _mm256_cvtps_pd(v.y), z = _mm256_cvtps_pd(v.z);
    __m128 px = TransformColumn(m, 0, x, y, z), py = TransformColumn(m, 1, x, y, z), pz = TransformColumn(m, 2, x, y, z);
    __m128 pu = v.u;
    const float v0 = in[k].v, v1 = in[k + 1].v, v2 = in[k + 2].v, v3 = in[k + 3].v;
    _MM_TRANSPOSE4_PS(px, py, pz, pu);
    _mm_storeu_ps(&out[k].x, px);
    _mm_storeu_ps(&out[k + 1].x, py);
    _mm_storeu_ps(&out[k + 2].x, pz);
    _mm_storeu_ps(&out[k + 3].x, pu);
    out[k].v = v0;
    out[k + 1].v = v1;
    out[k + 2].v = v2;
    out[k + 3].v = v3;
  }
  for (; k < count; ++k) {
    const ClipVertex v = in[k];
    const Vector3 p = TransformPoint(m, MakeVector(v.x, v.y, v.z));
    out[k] = {p.x, p.y, p.z, v.u, v.v};
  }
}

VESPER_AVX2 void PrepareVerticesAvx2(const Matrix4& m, const ClipVertex* in, int count, float f,
                                     PreparedVertex* out) {
  const __m256d scale = _mm256_set1_pd(double(f));
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    const FourLanes v = LoadFour(in + k);
    const __m256d x = _mm256_cvtps_pd(v.x), y = _mm256_cvtps_pd(v.y), z = _mm256_cvtps_pd(v.z);
    const __m128 cx = TransformColumn(m, 0, x, y, z), cy = TransformColumn(m, 1, x, y, z);
    const __m128 pz = TransformColumn(m, 2, x, y, z);
    // A depth whose size is under 1 is taken as 1 (a NaN stays).
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 nearEye = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), pz), one);
    const __m128 cz = _mm_blendv_ps(pz, one, nearEye);
    const __m256d depth = _mm256_cvtps_pd(cz);
    const int inFront = _mm256_movemask_pd(_mm256_cmp_pd(depth, _mm256_set1_pd(NearPlane), _CMP_GE_OQ));
    // ProjectVertex: x f / z + 160 and y f / z + 100, each lane's division its own.
    const __m128 projectedX = WholeSingles(_mm256_add_pd(
        _mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(cx), scale), depth), _mm256_set1_pd(160.0)));
    const __m128 projectedY = WholeSingles(_mm256_add_pd(
        _mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(cy), scale), depth), _mm256_set1_pd(100.0)));
    const __m128 across = _mm_and_ps(_mm_cmple_ps(projectedX, _mm_set1_ps(319.0f)),
                                     _mm_cmpge_ps(projectedX, _mm_setzero_ps()));
    const __m128 down = _mm_and_ps(_mm_cmpge_ps(projectedY, _mm_setzero_ps()),
                                   _mm_cmple_ps(projectedY, _mm_set1_ps(199.0f)));
    const int onScreen = inFront & _mm_movemask_ps(_mm_and_ps(across, down));
    // ToScreenVertex in the lanes: rounded as llrint rounds; x and y of a vertex on
    // the screen are small whole numbers, and u, v and z keep their low bits as
    // long as they fit in 32 bits (a lane where one does not is converted alone).
    const __m256d texels = _mm256_set1_pd(256.0), limit = _mm256_set1_pd(2147483000.0);
    const __m256d su = _mm256_mul_pd(_mm256_cvtps_pd(v.u), texels);
    const __m256d sv = _mm256_mul_pd(_mm256_cvtps_pd(_mm_setr_ps(in[k].v, in[k + 1].v, in[k + 2].v, in[k + 3].v)), texels);
    const __m256d sz = _mm256_mul_pd(depth, _mm256_set1_pd(65536.0));
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d fits = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, su), limit, _CMP_LT_OQ),
                      _mm256_cmp_pd(_mm256_andnot_pd(sign, sv), limit, _CMP_LT_OQ)),
        _mm256_cmp_pd(_mm256_andnot_pd(sign, sz), limit, _CMP_LT_OQ));
    const int whole = _mm256_movemask_pd(fits);
    alignas(16) int32_t ix[4], iy[4], iu[4], iv[4], iz[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ix),
                    _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_set1_pd(319.0), _mm256_cvtps_pd(projectedX))));
    _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm256_cvtpd_epi32(_mm256_cvtps_pd(projectedY)));
    _mm_store_si128(reinterpret_cast<__m128i*>(iu), _mm256_cvtpd_epi32(su));
    _mm_store_si128(reinterpret_cast<__m128i*>(iv), _mm256_cvtpd_epi32(sv));
    _mm_store_si128(reinterpret_cast<__m128i*>(iz), _mm256_cvtpd_epi32(sz));
    alignas(16) float lx[4], ly[4], lz[4], lu[4], px[4], py[4];
    _mm_store_ps(lx, cx);
    _mm_store_ps(ly, cy);
    _mm_store_ps(lz, cz);
    _mm_store_ps(lu, v.u);
    _mm_store_ps(px, projectedX);
    _mm_store_ps(py, projectedY);
    for (int i = 0; i < 4; ++i) {
      PreparedVertex& p = out[k + i];
      p.camera = {lx[i], ly[i], lz[i], lu[i], in[k + i].v};
      p.inFront = (inFront >> i & 1) != 0;
      p.onScreen = (onScreen >> i & 1) != 0;
      if (p.inFront) {
        p.projectedX = px[i];
        p.projectedY = py[i];
      }
      if (!p.onScreen) continue;
      if (whole >> i & 1) {
        p.screen = {static_cast<uint16_t>(ix[i]), static_cast<uint16_t>(iy[i]), static_cast<uint16_t>(iu[i]),
                    static_cast<uint16_t>(iv[i]), iz[i]};
      } else {
        p.screen = ToScreenVertex({px[i], py[i], lz[i], lu[i], p.camera.v});
      }
    }
  }
  for (; k < count; ++k) {
    const ClipVertex& v = in[k];
    const Vector3 p = TransformPoint(m, MakeVector(v.x, v.y, v.z));
    PrepareVertex({p.x, p.y, std::fabs(p.z) < 1.0f ? 1.0f : p.z, v.u, v.v}, f, out[k]);
  }
}

#undef VESPER_AVX2
#endif
