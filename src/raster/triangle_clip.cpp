#include "raster/triangle_clip.h"

#include <algorithm>
#include <cmath>


namespace {

float Single(double value) { return static_cast<float>(value); }

template <typename Polygon>
void Append(Polygon& polygon, const ClipVertex& vertex) {
  constexpr int capacity = sizeof polygon.vertices / sizeof polygon.vertices[0];
  if (polygon.count < capacity) polygon.vertices[polygon.count++] = vertex;
}

bool InFrontOfNear(const ClipVertex& p) { return double(p.z) >= NearPlane; }

void ClipEdgeNear(const ClipVertex& a, const ClipVertex& b, NearPolygon& out) {
  const bool aIn = InFrontOfNear(a), bIn = InFrontOfNear(b);
  if (aIn != bIn) {
    const double t = Single((NearPlane - a.z) / (double(b.z) - a.z));
    ClipVertex i;
    i.x = Single(a.x + (double(b.x) - a.x) * t);
    i.y = Single(a.y + (double(b.y) - a.y) * t);
    i.z = Single(NearPlane);
    i.u = Single(a.u + (double(b.u) - a.u) * t);
    i.v = Single(a.v + (double(b.v) - a.v) * t);
    Append(out, i);
  }
  if (bIn) Append(out, b);
}

// One screen edge: the coordinate it cuts (x or y), the bound, and which side is kept.
struct ScreenEdge {
  bool cutsX;
  float bound;
  bool keepBelow;  // inside when the coordinate <= bound, else when >= bound
};

bool Inside(const ClipVertex& p, const ScreenEdge& edge) {
  const float c = edge.cutsX ? p.x : p.y;
  return edge.keepBelow ? c <= edge.bound : c >= edge.bound;
}

// Inside all four screen edges (false for NaN, as the edge tests are).
bool OnScreen(const ClipVertex& p) { return p.x <= 319.0f && p.x >= 0.0f && p.y >= 0.0f && p.y <= 199.0f; }

// The other fields at the crossing, interpolated linearly in screen space with
// per-unit slopes rounded to single.
float CrossValue(float from, float to, double step, double span) {
  const double slope = Single((double(to) - from) / span);
  return Single(from + step * slope);
}

ClipVertex Crossing(const ClipVertex& a, const ClipVertex& b, const ScreenEdge& edge) {
  const double span = edge.cutsX ? double(b.x) - a.x : double(b.y) - a.y;
  const double step = edge.cutsX ? double(edge.bound) - a.x : double(edge.bound) - a.y;
  ClipVertex i;
  i.x = edge.cutsX ? edge.bound : CrossValue(a.x, b.x, step, span);
  i.y = edge.cutsX ? CrossValue(a.y, b.y, step, span) : edge.bound;
  i.z = CrossValue(a.z, b.z, step, span);
  i.u = CrossValue(a.u, b.u, step, span);
  i.v = CrossValue(a.v, b.v, step, span);
  return i;
}

// The pass output, copied back into the polygon after each edge.
ScreenPolygon ClipOutput;

void ClipScreenEdge(ScreenPolygon& polygon, const ScreenEdge& edge) {
  const int n = polygon.count;
  // The usual case, every vertex inside: each edge appends its end, which
  // turns the polygon by one vertex.
  bool allInside = true;
  for (int k = 0; k < n && allInside; ++k) allInside = Inside(polygon.vertices[k], edge);
  if (allInside) {
    if (n > 1) std::rotate(polygon.vertices, polygon.vertices + 1, polygon.vertices + n);
    return;
  }
  ClipOutput.count = 0;
  for (int k = 0; k < n; ++k) {
    const ClipVertex& a = polygon.vertices[k];
    const ClipVertex& b = polygon.vertices[k + 1 < n ? k + 1 : 0];
    const bool aIn = Inside(a, edge), bIn = Inside(b, edge);
    // Sides differ only when the coordinates differ, so the span is never 0 here.
    if (aIn != bIn) Append(ClipOutput, Crossing(a, b, edge));
    if (bIn) Append(ClipOutput, b);
  }
  // Slots past the count are never read, so only the used ones are copied back.
  polygon.count = ClipOutput.count;
  for (int k = 0; k < ClipOutput.count; ++k) polygon.vertices[k] = ClipOutput.vertices[k];
}

}  // namespace

void ClipTriangleNear(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2, NearPolygon& out) {
  out.count = 0;
  ClipEdgeNear(p0, p1, out);
  ClipEdgeNear(p1, p2, out);
  ClipEdgeNear(p2, p0, out);
}

void ClipPolygonToScreen(ScreenPolygon& polygon) {
  if (polygon.count > ScreenPolygonCapacity) polygon.count = ScreenPolygonCapacity;
  // Most polygons lie wholly on the screen. Then each of the four passes below
  // only turns the polygon by one vertex, so together they turn it by 4 mod n.
  const int n = polygon.count;
  bool allOnScreen = n > 0;
  for (int k = 0; k < n && allOnScreen; ++k) allOnScreen = OnScreen(polygon.vertices[k]);
  if (allOnScreen) {
    const int turn = 4 % n;
    if (turn != 0) std::rotate(polygon.vertices, polygon.vertices + turn, polygon.vertices + n);
    return;
  }
  static const ScreenEdge edges[4] = {
      {true, 319.0f, true}, {true, 0.0f, false}, {false, 0.0f, false}, {false, 199.0f, true}};
  for (const ScreenEdge& edge : edges) ClipScreenEdge(polygon, edge);
}
