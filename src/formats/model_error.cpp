/*
 * Holds the reader's single error code and translates codes into messages; a code that is set
 * blocks loading and freeing until it is taken, which resets it.
 */
#include "formats/model_error.h"

#include "formats/model.h"

namespace {
int32_t ErrorCode = ModelErrorNone;
}

// A later code replaces an earlier one, so the last failure is the one reported.
void SetModelError(int32_t code) { ErrorCode = code; }

bool ModelErrorPending() { return ErrorCode != ModelErrorNone; }

int32_t TakeModelError() {
  int32_t code = ErrorCode;
  ErrorCode = ModelErrorNone;
  return code;
}

const char* ModelErrorText(int32_t code) {
  switch (code) {
    case ModelErrorEmptyName: return "Filename is empty!";
    case ModelErrorCannotOpen: return "Can't open .3DS file!";
    case ModelErrorCannotRead: return "Can't read .3DS file!";
    case ModelErrorNoMemory: return "Not enough memory available to load .3DS file!";
    case ModelErrorNot3ds: return "Not a 3DS file or corrupted file!";
    case ModelErrorCorrupt: return "Fatal error in .3DS file!";
    case ModelErrorCannotFree: return "Can't free up 3DS structure!";
    default: return "Unknown error!";
  }
}
