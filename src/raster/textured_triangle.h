#pragma once
// Draws one camera-space triangle with an affine texture map: clipped at the
// near plane, projected (x mirrored at column 319), clipped to the screen and
// filled as a fan, with visibility decided by DepthBuffer alone. There is no
// back-face test and no lighting. Not re-entrant: the working polygons are static.
#include <cstdint>

#include "raster/clip_vertex.h"

// texels: a 256 x 256 texture (null draws nothing); frameBuffer: 320 x 200
// pixels; f: screen pixels per unit of x/z and y/z.
void DrawTexturedTriangle(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2,
                          const uint32_t* texels, uint32_t* frameBuffer, float f);
