// The vertex stage, a whole object at a time, in every form this build and
// processor have (one vertex, four at once): each vertex comes out exactly as
// TransformPoint and PrepareVertex make it alone, bit for bit, on random and on
// awkward input (halves to round, the near plane and the screen's edges, depths
// near the eye, texture and depth values past 32 bits, NaN), and whatever a
// vertex's preparation leaves alone stays as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "raster/vertex_stage.h"

namespace {

std::vector<VertexStageForm> AvailableForms() {
  std::vector<VertexStageForm> forms;
  for (VertexStageForm form : {VertexStageForm::OneVertex, VertexStageForm::FourVertices}) {
    if (VertexStageFormAvailable(form)) forms.push_back(form);
  }
  return forms;
}
struct WidestFormAfterwards {
  ~WidestFormAfterwards() { UseVertexStageForm(WidestVertexStageForm()); }
};

Matrix4 RandomMatrix(std::mt19937& random, float spread) {
  std::uniform_real_distribution<float> element(-2.0f, 2.0f), shift(-spread, spread);
  Matrix4 m{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) m.m[r][c] = element(random);
  }
  for (int c = 0; c < 3; ++c) m.m[3][c] = shift(random);
  m.m[3][3] = 1.0f;
  return m;
}

// Mostly plain points; now and then one of the values that take another path.
std::vector<ClipVertex> RandomVertices(std::mt19937& random, int count) {
  std::uniform_real_distribution<float> place(-60.0f, 60.0f), texture(-3.0f, 3.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float odd[] = {0.0f, -0.0f, 0.5f, -0.999f, 3.1f, std::nextafter(3.1f, 4.0f), 1e7f, -1e7f, 3e38f, nan};
  std::vector<ClipVertex> v(static_cast<size_t>(count));
  for (ClipVertex& p : v) {
    p = {place(random), place(random), place(random), texture(random), texture(random)};
    float* field = &p.x;
    if (random() % 6 == 0) field[random() % 5] = odd[random() % (sizeof odd / sizeof odd[0])];
  }
  return v;
}

// Each vertex alone, as the functions' contract gives it. Kept out of line: GCC 12
// at -O2 and above, vectorising this loop with the projection inlined, lost the
// rounding of an overflowing coordinate to infinity (a projection of -412 where
// -inf / z + 160 is held at -FLT_MAX), so the reference itself came out wrong.
[[gnu::noinline]] void PrepareAlone(const Matrix4& m, const ClipVertex& v, float f, PreparedVertex& out) {
  const Vector3 p = TransformPoint(m, MakeVector(v.x, v.y, v.z));
  PrepareVertex({p.x, p.y, std::fabs(p.z) < 1.0f ? 1.0f : p.z, v.u, v.v}, f, out);
}
void PrepareOneByOne(const Matrix4& m, const std::vector<ClipVertex>& in, float f, PreparedVertex* out) {
  for (size_t k = 0; k < in.size(); ++k) PrepareAlone(m, in[k], f, out[k]);
}

// Same bytes, the fields a preparation does not set included (both start alike).
void ExpectSamePrepared(const std::vector<PreparedVertex>& got, const std::vector<PreparedVertex>& expected,
                        const char* what) {
  for (size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(std::memcmp(&got[k], &expected[k], sizeof got[k]), 0)
        << what << ", vertex " << k << ": screen " << got[k].screen.x << "," << got[k].screen.y << " against "
        << expected[k].screen.x << "," << expected[k].screen.y << ", on screen " << got[k].onScreen << "/"
        << expected[k].onScreen;
  }
}

TEST(VertexStage, FourAtOnceIsAvailableWhereTheProcessorHasAvx2) {
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
  __builtin_cpu_init();
  EXPECT_EQ(VertexStageFormAvailable(VertexStageForm::FourVertices), __builtin_cpu_supports("avx2") != 0);
#endif
  EXPECT_TRUE(VertexStageFormAvailable(VertexStageForm::OneVertex));
}

TEST(VertexStage, EveryFormTransformsAsTransformPoint) {
  WidestFormAfterwards restore;
  std::mt19937 random(41);
  for (VertexStageForm form : AvailableForms()) {
    ASSERT_TRUE(UseVertexStageForm(form));
    for (int round = 0; round < 200; ++round) {
      const Matrix4 m = RandomMatrix(random, round % 2 == 0 ? 50.0f : 1e6f);
      const int count = round % 11;  // counts that leave every remainder of four
      const std::vector<ClipVertex> in = RandomVertices(random, count);
      std::vector<ClipVertex> out(in.size()), inPlace = in;
      TransformVertices(m, in.data(), out.data(), count);
      TransformVertices(m, inPlace.data(), inPlace.data(), count);
      for (int k = 0; k < count; ++k) {
        const Vector3 p = TransformPoint(m, MakeVector(in[k].x, in[k].y, in[k].z));
        const ClipVertex expected = {p.x, p.y, p.z, in[k].u, in[k].v};
        ASSERT_EQ(std::memcmp(&out[k], &expected, sizeof expected), 0) << "round " << round << ", vertex " << k;
        ASSERT_EQ(std::memcmp(&inPlace[k], &expected, sizeof expected), 0) << "in place, round " << round;
      }
    }
  }
}

TEST(VertexStage, EveryFormPreparesAsPrepareVertex) {
  WidestFormAfterwards restore;
  std::mt19937 random(43);
  for (VertexStageForm form : AvailableForms()) {
    ASSERT_TRUE(UseVertexStageForm(form));
    for (int round = 0; round < 2000; ++round) {
      const Matrix4 m = RandomMatrix(random, round % 3 == 0 ? 1e6f : 50.0f);
      const float f = std::uniform_real_distribution<float>(50.0f, 400.0f)(random);
      const int count = 1 + round % 37;
      const std::vector<ClipVertex> in = RandomVertices(random, count);
      // Stale values from an earlier frame in the fields that are not always set.
      std::vector<PreparedVertex> got(in.size()), expected(in.size());
      std::memset(static_cast<void*>(got.data()), 0x5A, got.size() * sizeof got[0]);
      std::memset(static_cast<void*>(expected.data()), 0x5A, expected.size() * sizeof expected[0]);
      PrepareVertices(m, in.data(), count, f, got.data());
      PrepareOneByOne(m, in, f, expected.data());
      ExpectSamePrepared(got, expected, form == VertexStageForm::OneVertex ? "one vertex at a time" : "four at once");
    }
  }
}

// Points that project exactly onto halves (rounded to the even neighbour), onto
// the screen's first and last columns and rows and just past them, and at the
// near plane.
TEST(VertexStage, EveryFormRoundsHalvesAndEdgesAsPrepareVertex) {
  WidestFormAfterwards restore;
  Matrix4 identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  std::vector<ClipVertex> in;
  // f 2, depth 4: x projects to x / 2 + 160 and y to y / 2 + 100, so odd values land on halves.
  for (int x = -330; x <= 330; ++x) in.push_back({static_cast<float>(x), static_cast<float>(x) * 0.7f, 4.0f, 0.25f, 0.5f});
  for (int y = -210; y <= 210; ++y) in.push_back({static_cast<float>(y) * 0.3f, static_cast<float>(y), 4.0f, 1.0f, 2.0f});
  for (float z : {3.1f, std::nextafter(3.1f, 0.0f), std::nextafter(3.1f, 4.0f), 0.999f, -0.999f, 1.0f, -1.0f}) {
    in.push_back({1.0f, 1.0f, z, 0.5f, 0.5f});
  }
  // Texture and depth values whose fixed-point forms pass 32 bits.
  in.push_back({0.0f, 0.0f, 40000.0f, 9e6f, -9e6f});
  in.push_back({0.0f, 0.0f, 5.0f, 8388608.0f, 0.5f});
  for (VertexStageForm form : AvailableForms()) {
    ASSERT_TRUE(UseVertexStageForm(form));
    std::vector<PreparedVertex> got(in.size()), expected(in.size());
    std::memset(static_cast<void*>(got.data()), 0, got.size() * sizeof got[0]);
    std::memset(static_cast<void*>(expected.data()), 0, expected.size() * sizeof expected[0]);
    PrepareVertices(identity, in.data(), static_cast<int>(in.size()), 2.0f, got.data());
    PrepareOneByOne(identity, in, 2.0f, expected.data());
    ExpectSamePrepared(got, expected, form == VertexStageForm::OneVertex ? "one vertex at a time" : "four at once");
  }
  // The arithmetic of the halves, written out: x = 1 projects to 160.5, which rounds to 160,
  // and the screen's x is mirrored: 319 - 160 = 159; x = 3 gives 161.5, rounded 162, column 157.
  std::vector<ClipVertex> two = {{1.0f, 0.0f, 4.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 4.0f, 0.0f, 0.0f}};
  PreparedVertex ready[2];
  PrepareVertices(identity, two.data(), 2, 2.0f, ready);
  EXPECT_EQ(ready[0].projectedX, 160.0f);
  EXPECT_EQ(ready[0].screen.x, 159);
  EXPECT_EQ(ready[1].projectedX, 162.0f);
  EXPECT_EQ(ready[1].screen.x, 157);
}

}  // namespace
