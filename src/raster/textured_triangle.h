#pragma once
// Draws one camera-space triangle with an affine texture map: clipped at the
// near plane, projected (x mirrored at column 319), clipped to the screen and
// filled as a fan, with visibility decided by DepthBuffer alone. There is no
// back-face test and no lighting. Not re-entrant: the working polygons are static.
#include <cstdint>

#include "raster/clip_vertex.h"
#include "raster/triangle_clip.h"
#include "raster/triangle_fill.h"

// texels: a 256 x 256 texture (null draws nothing); frameBuffer: 320 x 200
// pixels; f: screen pixels per unit of x/z and y/z.
void DrawTexturedTriangle(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2,
                          const uint32_t* texels, uint32_t* frameBuffer, float f);

// A mesh's vertex made ready once for every triangle that shares it: when it lies
// in front of the near plane, its projection, and when that is on the screen,
// its screen vertex.
struct PreparedVertex {
  ClipVertex camera;
  ScreenVertex screen;
  float projectedX, projectedY;  // the projection's x and y; its z, u and v are the camera's
  bool inFront;
  bool onScreen;
};
// Inline: the caller's fresh vertex stays in registers (read back through
// memory, its separate stores would stall the load).
inline void PrepareVertex(const ClipVertex& vertex, float f, PreparedVertex& prepared);

// The same as DrawTexturedTriangle(a.camera, b.camera, c.camera, ...): a triangle
// of three vertices in front and on the screen needs no clipping, and its fan is
// the one triangle (c, a, b), which the clips' turning of the polygon leaves; one
// of three vertices in front leaves the near clip as (b, c, a), already projected.
// Inline, as most of a scene's triangles take its first branch.
inline void DrawPreparedTriangle(const PreparedVertex& a, const PreparedVertex& b, const PreparedVertex& c,
                                 const uint32_t* texels, uint32_t* frameBuffer, float f);
// Its other cases: a triangle that needs clipping, or may.
void DrawClippedPreparedTriangle(const PreparedVertex& a, const PreparedVertex& b, const PreparedVertex& c,
                                 const uint32_t* texels, uint32_t* frameBuffer, float f);

inline void PrepareVertex(const ClipVertex& vertex, float f, PreparedVertex& prepared) {
  prepared.camera = vertex;
  prepared.inFront = false;
  prepared.onScreen = false;
  if (!(double(vertex.z) >= NearPlane)) return;
  const ClipVertex p = ProjectVertex(vertex, f);
  prepared.projectedX = p.x;
  prepared.projectedY = p.y;
  prepared.inFront = true;
  if (!(p.x <= 319.0f && p.x >= 0.0f && p.y >= 0.0f && p.y <= 199.0f)) return;
  prepared.screen = ToScreenVertex(p);
  prepared.onScreen = true;
}

inline void DrawPreparedTriangle(const PreparedVertex& a, const PreparedVertex& b, const PreparedVertex& c,
                                 const uint32_t* texels, uint32_t* frameBuffer, float f) {
  if (a.onScreen && b.onScreen && c.onScreen && texels != nullptr && frameBuffer != nullptr) {
    // The near clip gives (b, c, a); the four screen passes turn it to (c, a, b).
    FillTriangle(c.screen, a.screen, b.screen, texels, frameBuffer);
    return;
  }
  DrawClippedPreparedTriangle(a, b, c, texels, frameBuffer, f);
}
