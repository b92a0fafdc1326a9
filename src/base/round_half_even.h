#pragma once
// Rounding a double to the nearest integer, halves to the even neighbour (the
// processor's default rounding), without a library call. The drawing code rounds
// per vertex and per grid point, where a call to the C library costs more than the
// arithmetic around it. Each function gives exactly what the library function
// named beside it gives, for every input.
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#include <emmintrin.h>
#endif

// std::llrint(value). Where the result does not fit (and for NaN) both give the
// processor's "integer indefinite", INT64_MIN, on x86-64.
inline int64_t RoundToInt64(double value) {
#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
  return _mm_cvtsd_si64(_mm_set_sd(value));
#else
  return std::llrint(value);
#endif
}

// std::nearbyint(value): whole numbers, infinities and NaN come back unchanged,
// and a result of zero keeps the sign of value.
inline double RoundToWhole(double value) {
#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
  // From 2^52 on every double is whole; below it the integer holds it exactly.
  if (!(std::fabs(value) < 4503599627370496.0)) return value;
  return std::copysign(static_cast<double>(RoundToInt64(value)), value);
#else
  return std::nearbyint(value);
#endif
}
