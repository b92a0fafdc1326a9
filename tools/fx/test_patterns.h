#pragma once
// Built-in pictures for effects run without --in or --texture.
#include "formats/picture.h"

// 320 x 200: colour gradients, a white grid every 20 pixels, a red block in
// the top-left corner (to show orientation) and a black disc in the middle
// (transparent for the colour key).
Picture MakeTestPicture();

// 256 x 256: a checkerboard of 32-texel squares with gradients and a line
// every 64 texels, so that warps and wraps are easy to see.
Picture MakeTestTexture();
