#include "raster/textured_triangle.h"

#include "raster/triangle_clip.h"
#include "raster/triangle_fill.h"

namespace {

NearPolygon NearClipped;
ScreenPolygon ScreenClipped;

}  // namespace

namespace {

// The projected polygon clipped to the screen and filled as a fan from its first
// vertex; each vertex converted once.
void FillScreenClipped(const uint32_t* texels, uint32_t* frameBuffer) {
  ClipPolygonToScreen(ScreenClipped);
  const int n = ScreenClipped.count;
  if (n < 3) return;
  ScreenVertex fan[ScreenPolygonCapacity];
  for (int i = 0; i < n; ++i) fan[i] = ToScreenVertex(ScreenClipped.vertices[i]);
  for (int i = 0; i + 2 < n; ++i) FillTriangle(fan[0], fan[i + 1], fan[i + 2], texels, frameBuffer);
}

ClipVertex Projected(const PreparedVertex& p) {
  return {p.projectedX, p.projectedY, p.camera.z, p.camera.u, p.camera.v};
}

}  // namespace

void DrawTexturedTriangle(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2,
                          const uint32_t* texels, uint32_t* frameBuffer, float f) {
  if (texels == nullptr || frameBuffer == nullptr) return;
  ClipTriangleNear(p0, p1, p2, NearClipped);
  for (int i = 0; i < NearClipped.count; ++i) ScreenClipped.vertices[i] = ProjectVertex(NearClipped.vertices[i], f);
  ScreenClipped.count = NearClipped.count;
  FillScreenClipped(texels, frameBuffer);
}

void DrawClippedPreparedTriangle(const PreparedVertex& a, const PreparedVertex& b, const PreparedVertex& c,
                                 const uint32_t* texels, uint32_t* frameBuffer, float f) {
  if (texels == nullptr || frameBuffer == nullptr) return;
  if (a.inFront && b.inFront && c.inFront) {
    const ClipVertex pa = Projected(a), pb = Projected(b), pc = Projected(c);
    // Wholly past one side of the screen: the screen passes leave no vertex. Past
    // the right edge the first pass drops them all; past the left edge the first
    // pass only turns them and the second drops them all; likewise above and
    // below, when every vertex is between the left and right edges.
    if (pa.x > 319.0f && pb.x > 319.0f && pc.x > 319.0f) return;
    if (pa.x < 0.0f && pb.x < 0.0f && pc.x < 0.0f) return;
    const auto across = [](const ClipVertex& p) { return p.x >= 0.0f && p.x <= 319.0f; };
    if (across(pa) && across(pb) && across(pc)) {
      if (pa.y < 0.0f && pb.y < 0.0f && pc.y < 0.0f) return;
      if (pa.y > 199.0f && pb.y > 199.0f && pc.y > 199.0f) return;
    }
    ScreenClipped.vertices[0] = pb;
    ScreenClipped.vertices[1] = pc;
    ScreenClipped.vertices[2] = pa;
    ScreenClipped.count = 3;
    FillScreenClipped(texels, frameBuffer);
    return;
  }
  // Wholly behind the near plane: its clip leaves no vertex.
  if (!a.inFront && !b.inFront && !c.inFront) return;
  DrawTexturedTriangle(a.camera, b.camera, c.camera, texels, frameBuffer, f);
}
