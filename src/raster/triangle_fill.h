#pragma once
// The integer stage of the rasteriser: fills one screen triangle with an
// affine texture map, depth-tested against DepthBuffer, in 16.16 fixed point.
// The top row of a triangle is drawn and its bottom row is not; within a row
// both end pixels are drawn. Texture coordinates wrap every 256 texels.
#include <cstdint>

#include "raster/clip_vertex.h"
#include "raster/span_fill.h"

// Draws the triangle a, b, c (any order). Vertices off the screen (only a
// caller that skipped the clipping makes them) draw nothing.
void FillTriangle(ScreenVertex a, ScreenVertex b, ScreenVertex c, const uint32_t* texels,
                  uint32_t* frameBuffer);

// The same with every step set up before the first row and the rows filled one
// pixel at a time. FillTriangle sets up a triangle's texture steps only once
// some row of it turns out to be in front: many of the show's triangles lie
// wholly behind others.
void FillTriangleReadable(ScreenVertex a, ScreenVertex b, ScreenVertex c, const uint32_t* texels,
                          uint32_t* frameBuffer);
