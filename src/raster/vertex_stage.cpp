/*
 * Routes both vertex operations through Chosen, a pair of function pointers that starts at two
 * first-call stubs. Whichever stub runs first replaces the whole pair with the widest available
 * form and passes its own call on, so later calls of either kind go straight to that form.
 * UseVertexStageForm may replace the pair before or after that moment.
 */
#include "raster/vertex_stage.h"

#include <cmath>
#include <initializer_list>

#include "raster/vertex_stage_avx2.h"

namespace {

void TransformVerticesOne(const Matrix4& m, const ClipVertex* in, ClipVertex* out, int count) {
  for (int k = 0; k < count; ++k) {
    const ClipVertex v = in[k];
    const Vector3 p = TransformPoint(m, MakeVector(v.x, v.y, v.z));
    out[k] = {p.x, p.y, p.z, v.u, v.v};
  }
}

void PrepareVerticesOne(const Matrix4& m, const ClipVertex* in, int count, float f, PreparedVertex* out) {
  for (int k = 0; k < count; ++k) {
    const ClipVertex& v = in[k];
    const Vector3 p = TransformPoint(m, MakeVector(v.x, v.y, v.z));
    // The sign goes too: a depth of -0.5 becomes +1, while -3 stays -3. A NaN fails the comparison
    // and is passed on.
    PrepareVertex({p.x, p.y, std::fabs(p.z) < 1.0f ? 1.0f : p.z, v.u, v.v}, f, out[k]);
  }
}

// Both pointers are set or both are null, so testing transform alone tells whether a form exists.
struct VertexStage {
  void (*transform)(const Matrix4&, const ClipVertex*, ClipVertex*, int);
  void (*prepare)(const Matrix4&, const ClipVertex*, int, float, PreparedVertex*);
};

// {nullptr, nullptr} for a form the build or the processor does not have.
VertexStage StageOf(VertexStageForm form) {
  switch (form) {
    case VertexStageForm::OneVertex:
      return {TransformVerticesOne, PrepareVerticesOne};
    case VertexStageForm::FourVertices:
#if defined(VESPER_VERTEX_STAGE_AVX2)
      // The processor query needs this first if it runs before the static constructors; repeating
      // it is harmless.
      __builtin_cpu_init();
      if (__builtin_cpu_supports("avx2")) return {TransformVerticesAvx2, PrepareVerticesAvx2};
#endif
      return {};
  }
  return {};
}

void TransformFirstCall(const Matrix4& m, const ClipVertex* in, ClipVertex* out, int count);
void PrepareFirstCall(const Matrix4& m, const ClipVertex* in, int count, float f, PreparedVertex* out);

// Chosen on the first call rather than at start-up, so that no start-up order matters.
VertexStage Chosen = {TransformFirstCall, PrepareFirstCall};

void TransformFirstCall(const Matrix4& m, const ClipVertex* in, ClipVertex* out, int count) {
  // This cannot call itself again: the widest form is at worst OneVertex, which StageOf always
  // supplies.
  Chosen = StageOf(WidestVertexStageForm());
  Chosen.transform(m, in, out, count);
}

void PrepareFirstCall(const Matrix4& m, const ClipVertex* in, int count, float f, PreparedVertex* out) {
  Chosen = StageOf(WidestVertexStageForm());
  Chosen.prepare(m, in, count, f, out);
}

}  // namespace

bool VertexStageFormAvailable(VertexStageForm form) { return StageOf(form).transform != nullptr; }

VertexStageForm WidestVertexStageForm() {
  return VertexStageFormAvailable(VertexStageForm::FourVertices) ? VertexStageForm::FourVertices
                                                                 : VertexStageForm::OneVertex;
}

bool UseVertexStageForm(VertexStageForm form) {
  const VertexStage stage = StageOf(form);
  // Tested before the assignment, so a refused form leaves Chosen as it was, even if still at the
  // stubs.
  if (stage.transform == nullptr) return false;
  Chosen = stage;
  return true;
}

void TransformVertices(const Matrix4& m, const ClipVertex* in, ClipVertex* out, int count) {
  Chosen.transform(m, in, out, count);
}

void PrepareVertices(const Matrix4& m, const ClipVertex* in, int count, float f, PreparedVertex* out) {
  Chosen.prepare(m, in, count, f, out);
}
