#pragma once
// Test scenes two ways: 3DS files made with the model writer (for building),
// and Scene records filled in memory (for rendering).
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/model.h"
#include "scene/scene.h"

namespace scenetest {

// ---- 3DS files ----

struct VectorKeyPlan {
  uint16_t frame;
  float x, y, z;
  float tension = 0, continuity = 0, bias = 0;
};
struct RotationKeyPlan {
  uint16_t frame;
  float angle;  // radians
  float x, y, z;
};
struct ScalarKeyPlan {
  uint16_t frame;
  float value;
};
using Triangle = std::array<uint16_t, 3>;

Model* StartModel(uint16_t firstFrame = 0, uint16_t lastFrame = 100);
void AddMaterial(Model* model, const char* name);
// A mesh with an identity local matrix; every face gets material (null for none).
ModelObject* AddMesh(Model* model, const char* name, const std::vector<ModelVertex>& vertices,
                     const std::vector<Triangle>& faces, const char* material = nullptr);
ModelTrack* AddNode(Model* model, uint8_t kind, const char* name, uint16_t nodeNumber,
                    uint16_t parent = ModelNoParent);
void SetPositionKeys(Model* model, ModelTrack* track, const std::vector<VectorKeyPlan>& keys);
void SetScaleKeys(Model* model, ModelTrack* track, const std::vector<VectorKeyPlan>& keys);
void SetRotationKeys(Model* model, ModelTrack* track, const std::vector<RotationKeyPlan>& keys);
void SetFovKeys(Model* model, ModelTrack* track, const std::vector<ScalarKeyPlan>& keys);
void SetRollKeys(Model* model, ModelTrack* track, const std::vector<ScalarKeyPlan>& keys);
// An object node that leaves the mesh where it stands (position 0, no turn, scale 1).
ModelTrack* AddStillNode(Model* model, const char* name, uint16_t nodeNumber, uint16_t parent = ModelNoParent);
// A camera with its camera node (eye, field of view, roll) and target node.
void AddCamera(Model* model, const char* name, uint16_t nodeNumber, std::array<float, 3> eye,
               std::array<float, 3> target, float fov = 45, float roll = 0);
// Links the model, writes it to fileName and releases it.
void WriteModel(Model* model, const std::string& fileName);

// A textured square (4 vertices, 2 faces) of side `side` in the plane z = depth, centred on (cx, cy).
ModelObject* AddSquare(Model* model, const char* name, float cx, float cy, float depth, float side,
                       const char* material = nullptr);

// ---- Scene records in memory ----

// A zero scene with `objects` empty objects and `tracks` tracks (heap, for DeleteTestScene).
Scene* NewTestScene(int objects, int tracks);
void DeleteTestScene(Scene* scene);
void SetObject(Scene& scene, int i, const std::vector<SceneVertex>& vertices, const std::vector<SceneFace>& faces,
               uint16_t track);
// Keys (frame, value) with tangents.
void SetKeys(SplineChannel& channel, const std::vector<std::pair<uint16_t, float>>& keys);
// Position keys on channels 0..2 at the given frames.
void SetPositions(Track& track, const std::vector<std::pair<uint16_t, Vector3>>& keys);
// A camera at lastCamera + 1 (or 0 for the first) with its own two tracks.
void SetCamera(Scene& scene, int k, uint16_t positionTrack, uint16_t targetTrack, Vector3 eye, Vector3 target,
               float fov = 45, float roll = 0);
// A 256 x 256 texture of one colour in slot.
void SetPlainTexture(Scene& scene, int slot, uint32_t colour, uint16_t size = 256);

}  // namespace scenetest
