#pragma once
// The vertex records of the textured triangle rasteriser.
#include <cstdint>

// A camera-space vertex (after projection x and y are screen pixels).
// u and v are in texture widths: 1.0 is 256 texels, and they wrap.
struct ClipVertex {
  float x, y, z, u, v;
};

// The integer vertex the filler works on.
struct ScreenVertex {
  uint16_t x;  // screen column 0..319
  uint16_t y;  // screen row 0..199
  uint16_t u;  // texels, modulo 65536
  uint16_t v;
  int32_t z;  // depth in 16.16 fixed point
};

// The output of the near-plane clip: a triangle cut by a plane has at most 4 vertices.
constexpr int NearPolygonCapacity = 4;
struct NearPolygon {
  uint8_t count;
  ClipVertex vertices[NearPolygonCapacity];
};

// The projected polygon while it is clipped against the screen edges.
constexpr int ScreenPolygonCapacity = 21;
struct ScreenPolygon {
  uint8_t count;
  ClipVertex vertices[ScreenPolygonCapacity];
};
