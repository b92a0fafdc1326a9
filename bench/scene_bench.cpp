// RenderScene of a scene of 5000 faces: 25 turning spheres of 200 faces each
// (a 5 x 5 grid filling most of the screen) in front of a textured wall,
// built from a 3DS file made with the model writer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "base/frame_buffer.h"
#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "formats/picture.h"
#include "scene/scene_build.h"
#include "scene/scene_render.h"

namespace {

// Builds a model in memory, writes it to a temporary 3DS file, loads that with BuildScene and
// times RenderScene on it, so the scene comes through the file loader. Control runs from
// BM_RenderScene to WriteBenchScene and AddSphere on the first call only; BenchScene then keeps
// the result for later calls. These two constants set the face count: 25 spheres of 2 x 10 x 10
// faces make 5000.
constexpr int Stacks = 10, Slices = 10;  // 200 faces, 121 vertices a sphere

// Lays out a grid of 11 x 11 vertices. The last column repeats the positions of the first but with
// u = 1 instead of 0, so the texture does not run backwards across the closing slice. The first
// and last rows shrink to the poles, which leaves 20 of the 200 faces with practically no area.
void AddSphere(Model* model, const char* name, float cx, float cy, float cz, float radius) {
  ModelObject* object = AddModelObject(model, name);
  ReplaceModelArray(model, object->vertices, object->vertexCount, (Stacks + 1) * (Slices + 1));
  ReplaceModelArray(model, object->faces, object->faceCount, 2 * Stacks * Slices);
  int n = 0;
  for (int i = 0; i <= Stacks; ++i) {
    const double a = std::numbers::pi * i / Stacks;
    for (int j = 0; j <= Slices; ++j, ++n) {
      const double b = 2 * std::numbers::pi * j / Slices;
      object->vertices[n] = {static_cast<float>(cx + radius * std::sin(a) * std::cos(b)),
                             static_cast<float>(cy + radius * std::cos(a)),
                             static_cast<float>(cz + radius * std::sin(a) * std::sin(b)), float(j) / Slices,
                             float(i) / Stacks};
    }
  }
  int f = 0;
  for (int i = 0; i < Stacks; ++i) {
    for (int j = 0; j < Slices; ++j) {
      // p is the vertex at row i, column j, and q the one in the next row. For i = 1, j = 2 they
      // are 13 and 24, and the faces are (13, 24, 14) and (14, 24, 25). The highest index is 120.
      const uint16_t p = static_cast<uint16_t>(i * (Slices + 1) + j), q = static_cast<uint16_t>(p + Slices + 1);
      object->faces[f].a = p, object->faces[f].b = q, object->faces[f].c = static_cast<uint16_t>(p + 1), ++f;
      object->faces[f].a = static_cast<uint16_t>(p + 1), object->faces[f].b = q,
      object->faces[f].c = static_cast<uint16_t>(q + 1), ++f;
    }
  }
  for (int r = 0; r < 3; ++r) object->meshMatrix[r][r] = 1;
  // The vertices above already include the centre; the matrix records the same point as the
  // object's origin.
  object->meshMatrix[3][0] = cx, object->meshMatrix[3][1] = cy, object->meshMatrix[3][2] = cz;
}

// Takes the track's pointer and count by reference so that the track itself is updated, and
// returns the array for filling in.
template <typename Key>
Key* Keys(Model* model, Key*& keys, uint16_t& count, uint16_t n) {
  ReplaceModelArray(model, keys, count, n);
  return keys;
}

std::string WriteBenchScene() {
  Model* model = NewModel();
  model->lastFrame = 100;
  uint16_t node = 0;
  for (int gy = 0; gy < 5; ++gy) {
    for (int gx = 0; gx < 5; ++gx) {
      char name[16];
      std::snprintf(name, sizeof name, "Ball%d", gy * 5 + gx);
      // Centres the grid on the view axis: x and y run from -18 to 18. The spacing of 9 against a
      // diameter of 8.8 keeps neighbouring spheres just apart.
      const float x = (gx - 2) * 9.0f, y = (gy - 2) * 9.0f;
      AddSphere(model, name, x, y, 40, 4.4f);
      ModelTrack* track = AddModelTrack(model, TrackKindObject, name);
      // One counter numbers all tracks: the balls get 0 to 24, the camera 25 and its target 26.
      track->nodeNumber = node++;
      track->parent = ModelNoParent;
      ModelVectorKey* p = Keys(model, track->positionKeys, track->positionKeyCount, 2);
      p[0] = {0, {x, y, 40}, {}};
      p[1] = {100, {x, y + 2, 40}, {}};
      ModelRotationKey* r = Keys(model, track->rotationKeys, track->rotationKeyCount, 3);
      r[0] = {0, 0, {0, 1, 0}, {}};
      r[1] = {50, 3, {0, 1, 0}, {}};
      r[2] = {100, 3, {0.3f, 1, 0}, {}};
      ModelVectorKey* s = Keys(model, track->scaleKeys, track->scaleKeyCount, 1);
      s[0] = {0, {1, 1, 1}, {}};
    }
  }
  ModelCamera* camera = AddModelCamera(model, "Camera");
  camera->lens = 35;
  ModelTrack* eye = AddModelTrack(model, TrackKindCamera, "Camera");
  eye->nodeNumber = node++;
  eye->parent = ModelNoParent;
  Keys(model, eye->positionKeys, eye->positionKeyCount, 1)[0] = {0, {0, 0, -10}, {}};
  Keys(model, eye->fovKeys, eye->fovKeyCount, 1)[0] = {0, 50, {}};
  Keys(model, eye->rollKeys, eye->rollKeyCount, 1)[0] = {0, 0, {}};
  // The target track shares the name "Camera" with the eye track. The eye at z = -10 looks at z =
  // 40, the middle of the grid.
  ModelTrack* target = AddModelTrack(model, TrackKindCameraTarget, "Camera");
  target->nodeNumber = node++;
  target->parent = ModelNoParent;
  Keys(model, target->positionKeys, target->positionKeyCount, 1)[0] = {0, {0, 0, 40}, {}};
  FinishModel(model);

  char fileName[] = "/tmp/vesper-scene-bench-XXXXXX";
  const int fd = mkstemp(fileName);
  if (fd < 0) std::abort();
  // mkstemp leaves the file open, but WriteModelFile works by name, so only the name is kept. The
  // caller deletes the file.
  close(fd);
  WriteModelFile(*model, fileName);
  ReleaseModel(model);
  return fileName;
}

Scene BenchScene;

void BM_RenderScene(benchmark::State& state) {
  // The library may call this function several times while choosing an iteration count, so the
  // scene is built only once.
  if (BenchScene.objects == nullptr) {
    const std::string file = WriteBenchScene();
    if (!BuildScene(BenchScene, file.c_str())) std::abort();
    std::remove(file.c_str());
    Picture texture = MakePicture(256, 256);
    for (int n = 0; n < 256 * 256; ++n) texture.pixels[n] = static_cast<uint32_t>(n * 2654435761u) & 0x00FFFFFF;
    BenchScene.textureSlots[0] = {texture.pixels, texture.width, texture.height};
  }
  int faces = 0;
  // lastObject and lastFace are highest indices, not counts, hence the <= and the + 1.
  for (int i = 0; i <= BenchScene.lastObject; ++i) faces += BenchScene.objects[i].lastFace + 1;
  uint16_t frame = 0;
  for (auto _ : state) {
    FillFrame(0);
    RenderScene(BenchScene, 0, frame, FrameBuffer);
    // Cycles through frames 0 to 99, so the time averages over the animation.
    frame = static_cast<uint16_t>((frame + 1) % 100);
    benchmark::DoNotOptimize(FrameBuffer);
  }
  int lit = 0;
  // Counts the last frame drawn. It was cleared to 0 first, so a nonzero pixel was covered; a
  // black texel counts as uncovered.
  for (uint32_t p : FrameBuffer) lit += p != 0;
  state.counters["faces"] = faces;
  state.counters["screen covered"] = double(lit) / FramePixels;
}
BENCHMARK(BM_RenderScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
