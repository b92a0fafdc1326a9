#pragma once
// The floating-point stages of the rasteriser: the near-plane clip, the
// projection, the clip against the four screen edges and the conversion to
// the filler's integer vertex (where the image is mirrored left to right).
#include "raster/clip_vertex.h"

// Points with z >= 3.1 are in front of the near plane.
constexpr double NearPlane = 3.1;

// Clips the edges p0->p1, p1->p2, p2->p0 in that order; the result has 0, 3
// or 4 vertices (p1, p2, p0 for a triangle entirely in front).
void ClipTriangleNear(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2, NearPolygon& out);

// x and y replaced by round(x f / z + 160) and round(y f / z + 100), whole
// numbers stored as singles; z, u and v unchanged.
ClipVertex ProjectVertex(const ClipVertex& vertex, float f);

// Clips against x <= 319, x >= 0, y >= 0, y <= 199 in that order, in place.
// The polygon never grows past its slots: a vertex that would not fit is dropped.
void ClipPolygonToScreen(ScreenPolygon& polygon);

// x = round(319 - x), y = round(y), u and v = round(x 256) in their low 16
// bits, z = round(z x 65536) as a signed 32-bit value.
ScreenVertex ToScreenVertex(const ClipVertex& vertex);
