/*
 * Reports which pixel forms can run, from compile-time macros and, for AVX2, a processor query,
 * and remembers the widest.
 */
#include "fx/pixel_forms.h"

bool PixelFormRuns(PixelForm form) {
  switch (form) {
    case PixelForm::OneAtATime: return true;
    case PixelForm::Sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case PixelForm::Avx2:
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
      // AVX2 code is enabled per function by a target attribute, so being compiled in says nothing
      // about the processor.
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
  }
  return false;
}

PixelForm WidestPixelForm() {
  static const PixelForm widest = PixelFormRuns(PixelForm::Avx2)   ? PixelForm::Avx2
                                  : PixelFormRuns(PixelForm::Sse2) ? PixelForm::Sse2
                                                                   : PixelForm::OneAtATime;
  return widest;
}
