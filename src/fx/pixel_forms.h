#pragma once
// The instruction sets an effect's inner loop may be written for. Every effect with a
// wide form keeps its one-pixel-at-a-time form beside it (any processor, WebAssembly),
// and the tests compare the forms on random input.
#include <cstdint>

enum class PixelForm : uint8_t {
  OneAtATime,  // plain C++
  Sse2,        // 128-bit registers, every x86-64 processor
  Avx2,        // 256-bit registers where the processor has them
};

// Whether this build can run the form on this processor.
bool PixelFormRuns(PixelForm form);
// The widest form that runs, looked up once.
PixelForm WidestPixelForm();
