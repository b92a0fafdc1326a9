#include "raster/textured_triangle.h"

#include "raster/triangle_clip.h"
#include "raster/triangle_fill.h"

namespace {

NearPolygon NearClipped;
ScreenPolygon ScreenClipped;

}  // namespace

void DrawTexturedTriangle(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2,
                          const uint32_t* texels, uint32_t* frameBuffer, float f) {
  if (texels == nullptr || frameBuffer == nullptr) return;
  ClipTriangleNear(p0, p1, p2, NearClipped);
  for (int i = 0; i < NearClipped.count; ++i) ScreenClipped.vertices[i] = ProjectVertex(NearClipped.vertices[i], f);
  ScreenClipped.count = NearClipped.count;
  ClipPolygonToScreen(ScreenClipped);
  const int n = ScreenClipped.count;
  if (n < 3) return;
  const ScreenVertex first = ToScreenVertex(ScreenClipped.vertices[0]);
  for (int i = 0; i + 2 < n; ++i) {
    FillTriangle(first, ToScreenVertex(ScreenClipped.vertices[i + 1]), ToScreenVertex(ScreenClipped.vertices[i + 2]),
                 texels, frameBuffer);
  }
}

void PrepareVertex(const ClipVertex& vertex, float f, PreparedVertex& prepared) {
  prepared.camera = vertex;
  prepared.onScreen = false;
  if (!(double(vertex.z) >= NearPlane)) return;
  const ClipVertex projected = ProjectVertex(vertex, f);
  if (!(projected.x <= 319.0f && projected.x >= 0.0f && projected.y >= 0.0f && projected.y <= 199.0f)) return;
  prepared.screen = ToScreenVertex(projected);
  prepared.onScreen = true;
}

void DrawPreparedTriangle(const PreparedVertex& a, const PreparedVertex& b, const PreparedVertex& c,
                          const uint32_t* texels, uint32_t* frameBuffer, float f) {
  if (a.onScreen && b.onScreen && c.onScreen) {
    if (texels == nullptr || frameBuffer == nullptr) return;
    // The near clip gives (b, c, a); the four screen passes turn it to (c, a, b).
    FillTriangle(c.screen, a.screen, b.screen, texels, frameBuffer);
    return;
  }
  DrawTexturedTriangle(a.camera, b.camera, c.camera, texels, frameBuffer, f);
}
