#pragma once
// The effects vesper-fx can draw, their parameters and defaults.
#include <cstdint>
#include <string>

#include "formats/picture.h"
#include "fx_arguments.h"

// What an effect needs besides its parameters.
struct FxInputs {
  Picture picture;  // --in or the built-in test picture
  Picture texture;  // --texture or the built-in test texture
};

// Prints every effect with its parameters and defaults.
void PrintFxHelp();

// Checks the command's parameters against its effect and draws it into the
// cleared frame buffer (the ripple into the cleared work buffer). Returns the
// buffer to write out. Bad parameters end the tool with a clear message.
const uint32_t* DrawFxEffect(const FxCommand& command, const FxInputs& inputs);
