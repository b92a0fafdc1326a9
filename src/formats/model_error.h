#pragma once
// The 3DS reader's program-wide error code, set by its operations and kept
// until TakeModelError (model.h) clears it.
#include <cstdint>

void SetModelError(int32_t code);
// True while an error code is set.
bool ModelErrorPending();
