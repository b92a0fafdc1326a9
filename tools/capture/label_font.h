#pragma once
// A tiny 5 x 7 bitmap font for the labels of the contact sheet: digits, space,
// ':', '-', '.' and the capitals the labels use (C D E I N O R S T W).
#include <cstdint>

#include "formats/picture.h"

constexpr int GlyphWidth = 5, GlyphHeight = 7;
// Characters advance by GlyphWidth + 1 times scale.

// Draws text with its top left corner at (x, y), each font pixel scale x scale
// pixels of colour; parts outside the picture and characters without a glyph are left out.
void DrawLabel(const Picture& picture, int x, int y, const char* text, int scale, uint32_t colour);
