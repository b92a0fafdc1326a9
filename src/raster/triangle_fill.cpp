#include "raster/triangle_fill.h"

#include <initializer_list>
#include <utility>

#include "base/frame_buffer.h"

namespace {

// 32-bit shift and difference that wrap instead of overflowing.
int32_t Shl16(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) << 16); }
int32_t Diff(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Steps of an edge from p to q over rows rows (> 0): signed divisions truncating toward zero.
int32_t XStep(const ScreenVertex& p, const ScreenVertex& q, int32_t rows) {
  return Shl16(int32_t(q.x) - int32_t(p.x)) / rows;
}
int32_t UStep(const ScreenVertex& p, const ScreenVertex& q, int32_t rows) {
  return Shl16(int32_t(q.u) - int32_t(p.u)) / rows;
}
int32_t VStep(const ScreenVertex& p, const ScreenVertex& q, int32_t rows) {
  return Shl16(int32_t(q.v) - int32_t(p.v)) / rows;
}
int32_t ZStep(const ScreenVertex& p, const ScreenVertex& q, int32_t rows) { return Diff(q.z, p.z) / rows; }

void SetLeftSteps(SpanEdges& e, const ScreenVertex& p, const ScreenVertex& q, int32_t rows) {
  e.leftXStep = XStep(p, q, rows);
  e.leftUStep = UStep(p, q, rows);
  e.leftVStep = VStep(p, q, rows);
  e.leftZStep = ZStep(p, q, rows);
}

// Both edges start at left top vertex l (and right top vertex r).
void StartEdges(SpanEdges& e, const ScreenVertex& l, const ScreenVertex& r) {
  e.leftX = uint32_t(l.x) << 16;
  e.rightX = uint32_t(r.x) << 16;
  e.leftU = uint32_t(l.u) << 16;
  e.leftV = uint32_t(l.v) << 16;
  e.leftZ = static_cast<uint32_t>(l.z);
}

// Gradients along a horizontal edge from l to r, W = r.x - l.x > 0.
SpanGradients EdgeGradients(const ScreenVertex& l, const ScreenVertex& r) {
  const int32_t width = int32_t(r.x) - int32_t(l.x);
  return {Shl16(int32_t(r.u) - int32_t(l.u)) / width, Shl16(int32_t(r.v) - int32_t(l.v)) / width,
          Diff(r.z, l.z) / width};
}

// The per-triangle division by the middle row's width, which may be -1:
// done wide and narrowed, so that no quotient traps.
int32_t WideQuotient(int64_t numerator, int32_t divisor) { return static_cast<int32_t>(numerator / divisor); }

bool OffScreen(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  for (const ScreenVertex* p : {&a, &b, &c}) {
    if (p->x >= FrameWidth || p->y >= FrameHeight) return true;
  }
  return false;
}

// Sorted by row; ties are never swapped.
void SortByRow(ScreenVertex& a, ScreenVertex& b, ScreenVertex& c) {
  if (b.y < a.y) std::swap(a, b);
  if (c.y < a.y) std::swap(a, c);
  if (c.y < b.y) std::swap(b, c);
}

// A triangle as one or two parts of rows, each with its left edge's end
// vertices (none where the left edge goes on as it was) and its right edge's
// step; the texture gradients are dU = uNumerator / divisor, and likewise dV.
struct TrianglePart {
  int endRow;
  const ScreenVertex* leftFrom;
  const ScreenVertex* leftTo;
  int32_t leftRows;
  int32_t rightXStep;
};

struct TriangleRows {
  const ScreenVertex* leftStart;
  const ScreenVertex* rightStart;
  int startRow;
  int partCount;
  TrianglePart parts[2];
  int32_t dZ;
  int64_t uNumerator, vNumerator;
  int32_t divisor;
};

// Runs down the rows with depths alone until one would write a pixel; only
// then are the texture steps set up, with the left edge's running u and v at
// that row as its sums would have reached them (k steps add k x step, wrapping
// alike), and the rest filled. Inlined into each of its three callers, which
// then keep the triangle in registers.
[[gnu::always_inline]] inline void FillRows(const TriangleRows& t, const uint32_t* texels, uint32_t* frameBuffer) {
  SpanEdges e;
  StartEdges(e, *t.leftStart, *t.rightStart);
  e.leftUStep = e.leftVStep = 0;
  int row = t.startRow, part = 0;
  for (;; ++part) {
    if (part == t.partCount) return;
    const TrianglePart& p = t.parts[part];
    if (p.leftFrom != nullptr) {
      e.leftXStep = XStep(*p.leftFrom, *p.leftTo, p.leftRows);
      e.leftZStep = ZStep(*p.leftFrom, *p.leftTo, p.leftRows);
    }
    e.rightXStep = p.rightXStep;
    row = SkipHiddenSpans(e, t.dZ, row, p.endRow);
    if (row < p.endRow) break;
  }
  SpanGradients g;
  g.dU = WideQuotient(t.uNumerator, t.divisor);
  g.dV = WideQuotient(t.vNumerator, t.divisor);
  g.dZ = t.dZ;
  int from = t.startRow;
  for (int k = 0; k <= part; ++k) {
    const TrianglePart& p = t.parts[k];
    if (p.leftFrom != nullptr) {
      e.leftUStep = UStep(*p.leftFrom, *p.leftTo, p.leftRows);
      e.leftVStep = VStep(*p.leftFrom, *p.leftTo, p.leftRows);
    }
    const uint32_t rows = static_cast<uint32_t>((k < part ? p.endRow : row) - from);
    e.leftU += rows * static_cast<uint32_t>(e.leftUStep);
    e.leftV += rows * static_cast<uint32_t>(e.leftVStep);
    from = p.endRow;
  }
  FillSpans(e, g, row, t.parts[part].endRow, texels, frameBuffer);
  for (++part; part < t.partCount; ++part) {
    const TrianglePart& p = t.parts[part];
    // The left edge turns at the middle vertex but keeps its running values.
    if (p.leftFrom != nullptr) SetLeftSteps(e, *p.leftFrom, *p.leftTo, p.leftRows);
    e.rightXStep = p.rightXStep;
    FillSpans(e, g, t.parts[part - 1].endRow, p.endRow, texels, frameBuffer);
  }
}

}  // namespace

void FillTriangle(ScreenVertex a, ScreenVertex b, ScreenVertex c, const uint32_t* texels, uint32_t* frameBuffer) {
  if (OffScreen(a, b, c)) return;
  SortByRow(a, b, c);
  ScreenVertex &top = a, &middle = b, &bottom = c;
  TriangleRows t;
  t.startRow = top.y;

  if (top.y == middle.y) {  // flat top
    if (middle.y == bottom.y || top.x == middle.x) return;
    if (top.x > middle.x) std::swap(top, middle);
    const int32_t rows = int32_t(bottom.y) - int32_t(middle.y);
    t.leftStart = &top;
    t.rightStart = &middle;
    t.partCount = 1;
    t.parts[0] = {bottom.y, &top, &bottom, rows, XStep(middle, bottom, rows)};
    t.divisor = int32_t(middle.x) - int32_t(top.x);
    t.uNumerator = Shl16(int32_t(middle.u) - int32_t(top.u));
    t.vNumerator = Shl16(int32_t(middle.v) - int32_t(top.v));
    t.dZ = Diff(middle.z, top.z) / t.divisor;
    FillRows(t, texels, frameBuffer);
    return;
  }

  if (middle.y == bottom.y) {  // flat bottom
    if (middle.x == bottom.x) return;
    if (middle.x > bottom.x) std::swap(middle, bottom);
    const int32_t rows = int32_t(middle.y) - int32_t(top.y);
    t.leftStart = t.rightStart = &top;
    t.partCount = 1;
    t.parts[0] = {bottom.y, &top, &middle, rows, XStep(top, bottom, rows)};
    t.divisor = int32_t(bottom.x) - int32_t(middle.x);
    t.uNumerator = Shl16(int32_t(bottom.u) - int32_t(middle.u));
    t.vNumerator = Shl16(int32_t(bottom.v) - int32_t(middle.v));
    t.dZ = Diff(bottom.z, middle.z) / t.divisor;
    FillRows(t, texels, frameBuffer);
    return;
  }

  // General: the long edge top->bottom against the two short ones.
  const int32_t upperRows = int32_t(middle.y) - int32_t(top.y);
  const int32_t lowerRows = int32_t(bottom.y) - int32_t(middle.y);
  const int32_t allRows = int32_t(bottom.y) - int32_t(top.y);
  const int32_t r = Shl16(upperRows) / allRows;  // 16.16 fraction of the long edge at the middle row
  const int32_t q = (int32_t(bottom.x) - int32_t(top.x)) * r / 65536;
  const int32_t w = int32_t(top.x) - int32_t(middle.x) + q;  // middle vertex to the long edge
  if (w == 0) return;
  // The products can pass 32 bits with large texture or depth differences: formed wide.
  t.divisor = w;
  t.uNumerator = int64_t(Shl16(int32_t(top.u) - int32_t(middle.u))) + int64_t(int32_t(bottom.u) - int32_t(top.u)) * r;
  t.vNumerator = int64_t(Shl16(int32_t(top.v) - int32_t(middle.v))) + int64_t(int32_t(bottom.v) - int32_t(top.v)) * r;
  t.dZ = WideQuotient(int64_t(Diff(bottom.z, top.z)) * upperRows / allRows + int64_t(top.z) - middle.z, w);
  t.leftStart = t.rightStart = &top;
  t.partCount = 2;
  if (w > 0) {  // long edge on the right; the left edge turns at the middle vertex
    const int32_t rightStep = XStep(top, bottom, allRows);
    t.parts[0] = {middle.y, &top, &middle, upperRows, rightStep};
    t.parts[1] = {bottom.y, &middle, &bottom, lowerRows, rightStep};
  } else {  // long edge on the left
    t.parts[0] = {middle.y, &top, &bottom, allRows, XStep(top, middle, upperRows)};
    t.parts[1] = {bottom.y, nullptr, nullptr, 0, XStep(middle, bottom, lowerRows)};
  }
  FillRows(t, texels, frameBuffer);
}

void FillTriangleReadable(ScreenVertex a, ScreenVertex b, ScreenVertex c, const uint32_t* texels,
                          uint32_t* frameBuffer) {
  if (OffScreen(a, b, c)) return;
  SortByRow(a, b, c);
  ScreenVertex &top = a, &middle = b, &bottom = c;
  SpanEdges e;

  if (top.y == middle.y) {  // flat top
    if (middle.y == bottom.y || top.x == middle.x) return;
    if (top.x > middle.x) std::swap(top, middle);
    const SpanGradients g = EdgeGradients(top, middle);
    const int32_t rows = int32_t(bottom.y) - int32_t(middle.y);
    SetLeftSteps(e, top, bottom, rows);
    e.rightXStep = XStep(middle, bottom, rows);
    StartEdges(e, top, middle);
    FillSpansReadable(e, g, top.y, bottom.y, texels, frameBuffer);
    return;
  }

  if (middle.y == bottom.y) {  // flat bottom
    if (middle.x == bottom.x) return;
    if (middle.x > bottom.x) std::swap(middle, bottom);
    const SpanGradients g = EdgeGradients(middle, bottom);
    const int32_t rows = int32_t(middle.y) - int32_t(top.y);
    SetLeftSteps(e, top, middle, rows);
    e.rightXStep = XStep(top, bottom, rows);
    StartEdges(e, top, top);
    FillSpansReadable(e, g, top.y, bottom.y, texels, frameBuffer);
    return;
  }

  // General: the long edge top->bottom against the two short ones.
  const int32_t upperRows = int32_t(middle.y) - int32_t(top.y);
  const int32_t lowerRows = int32_t(bottom.y) - int32_t(middle.y);
  const int32_t allRows = int32_t(bottom.y) - int32_t(top.y);
  const int32_t r = Shl16(upperRows) / allRows;  // 16.16 fraction of the long edge at the middle row
  const int32_t q = (int32_t(bottom.x) - int32_t(top.x)) * r / 65536;
  const int32_t w = int32_t(top.x) - int32_t(middle.x) + q;  // middle vertex to the long edge
  if (w == 0) return;
  // The products can pass 32 bits with large texture or depth differences: formed wide.
  SpanGradients g;
  g.dU = WideQuotient(int64_t(Shl16(int32_t(top.u) - int32_t(middle.u))) +
                          int64_t(int32_t(bottom.u) - int32_t(top.u)) * r,
                      w);
  g.dV = WideQuotient(int64_t(Shl16(int32_t(top.v) - int32_t(middle.v))) +
                          int64_t(int32_t(bottom.v) - int32_t(top.v)) * r,
                      w);
  g.dZ = WideQuotient(int64_t(Diff(bottom.z, top.z)) * upperRows / allRows + int64_t(top.z) - middle.z, w);

  StartEdges(e, top, top);
  if (w > 0) {  // long edge on the right
    SetLeftSteps(e, top, middle, upperRows);
    e.rightXStep = XStep(top, bottom, allRows);
    FillSpansReadable(e, g, top.y, middle.y, texels, frameBuffer);
    // The left edge turns at the middle vertex but keeps its running values.
    SetLeftSteps(e, middle, bottom, lowerRows);
    FillSpansReadable(e, g, middle.y, bottom.y, texels, frameBuffer);
  } else {  // long edge on the left
    SetLeftSteps(e, top, bottom, allRows);
    e.rightXStep = XStep(top, middle, upperRows);
    FillSpansReadable(e, g, top.y, middle.y, texels, frameBuffer);
    e.rightXStep = XStep(middle, bottom, lowerRows);
    FillSpansReadable(e, g, middle.y, bottom.y, texels, frameBuffer);
  }
}
