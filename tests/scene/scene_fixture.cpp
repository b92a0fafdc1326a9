/*
 * Supplies the models and scene records that the scene tests start from. On the file route,
 * StartModel comes first, the Add and Set calls attach objects, cameras, nodes and keys, and
 * WriteModel ends the model's life. On the memory route, NewTestScene fixes the number of objects
 * and tracks, the setters replace the contents of those places, and DeleteTestScene frees
 * everything. The two routes share no data, but both need their container made before anything is
 * put into it.
 */
#include "scene_fixture.h"

#include <stdexcept>

#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "formats/picture.h"
#include "scene/scene_build.h"

namespace scenetest {

namespace {

// Throws because gtest's ASSERT macros work only in functions that return void. An exception also
// leaves the helpers that return pointers, and gtest reports it as a failure of the running test.
void Need(bool ok) {
  if (!ok) throw std::runtime_error("model memory");
}

// Common body of the key setters. keys and count are references to one pair of fields in the node,
// so both change together and an earlier set of keys is replaced, not extended. fill writes
// everything but the frame.
template <typename Key, typename Plan, typename Fill>
void SetKeysOf(Model* model, Key*& keys, uint16_t& count, const std::vector<Plan>& plans, Fill fill) {
  // Counts are 16-bit, so a plan may hold at most 65535 keys.
  Need(ReplaceModelArray(model, keys, count, static_cast<uint16_t>(plans.size())));
  for (size_t i = 0; i < plans.size(); ++i) {
    keys[i].frame = plans[i].frame;
    fill(keys[i], plans[i]);
  }
}

// Only vector keys take tension, continuity and bias from their plan; the rotation and scalar
// fills leave those parameters alone.
void FillVectorKey(ModelVectorKey& key, const VectorKeyPlan& plan) {
  key.value[0] = plan.x;
  key.value[1] = plan.y;
  key.value[2] = plan.z;
  key.params.flags = 7;
  key.params.tension = plan.tension;
  key.params.continuity = plan.continuity;
  key.params.bias = plan.bias;
}

}  // namespace

Model* StartModel(uint16_t firstFrame, uint16_t lastFrame) {
  Model* model = NewModel();
  Need(model != nullptr);
  model->firstFrame = firstFrame;
  model->lastFrame = lastFrame;
  // A difference, not a count of both ends: 0 to 100 gives 100. lastFrame must not be below
  // firstFrame, or the value wraps.
  model->frameCount = static_cast<uint16_t>(lastFrame - firstFrame);
  return model;
}

void AddMaterial(Model* model, const char* name) { Need(AddModelMaterial(model, name) != nullptr); }

ModelObject* AddMesh(Model* model, const char* name, const std::vector<ModelVertex>& vertices,
                     const std::vector<Triangle>& faces, const char* material) {
  ModelObject* object = AddModelObject(model, name);
  Need(object != nullptr);
  // Sizes must fit in 16 bits. The 1026 vertices and 32769 faces that the build tests use to
  // exceed the scene's limits still do.
  Need(ReplaceModelArray(model, object->vertices, object->vertexCount, static_cast<uint16_t>(vertices.size())));
  for (size_t k = 0; k < vertices.size(); ++k) object->vertices[k] = vertices[k];
  Need(ReplaceModelArray(model, object->faces, object->faceCount, static_cast<uint16_t>(faces.size())));
  for (size_t f = 0; f < faces.size(); ++f) {
    ModelFace& face = object->faces[f];
    face.a = faces[f][0];
    face.b = faces[f][1];
    face.c = faces[f][2];
    // The face refers to its material by name, so the same name has to be added with AddMaterial
    // for it to get a number.
    if (material != nullptr) SetModelName(face.materialName, material);
  }
  // Sets the diagonal only; the matrix is an identity because the other entries are zero in a new
  // object.
  for (int r = 0; r < 3; ++r) object->meshMatrix[r][r] = 1.0f;
  object->visible = true;
  return object;
}

ModelObject* AddSquare(Model* model, const char* name, float cx, float cy, float depth, float side,
                       const char* material) {
  // With centre (0, 0) and side 4, h is 2 and the corners run (-2, -2), (2, -2), (2, 2), (-2, 2).
  // Both faces share the diagonal from corner 0 to corner 2 and wind the same way.
  const float h = side / 2;
  return AddMesh(model, name,
                 {{cx - h, cy - h, depth, 0, 0},
                  {cx + h, cy - h, depth, 1, 0},
                  {cx + h, cy + h, depth, 1, 1},
                  {cx - h, cy + h, depth, 0, 1}},
                 {{0, 1, 2}, {0, 2, 3}}, material);
}

ModelTrack* AddNode(Model* model, uint8_t kind, const char* name, uint16_t nodeNumber, uint16_t parent) {
  ModelTrack* track = AddModelTrack(model, kind, name);
  Need(track != nullptr);
  track->nodeNumber = nodeNumber;
  track->parent = parent;
  return track;
}

void SetPositionKeys(Model* model, ModelTrack* track, const std::vector<VectorKeyPlan>& keys) {
  SetKeysOf(model, track->positionKeys, track->positionKeyCount, keys, FillVectorKey);
}

void SetScaleKeys(Model* model, ModelTrack* track, const std::vector<VectorKeyPlan>& keys) {
  SetKeysOf(model, track->scaleKeys, track->scaleKeyCount, keys, FillVectorKey);
}

void SetRotationKeys(Model* model, ModelTrack* track, const std::vector<RotationKeyPlan>& keys) {
  SetKeysOf(model, track->rotationKeys, track->rotationKeyCount, keys,
            [](ModelRotationKey& key, const RotationKeyPlan& plan) {
              // Each angle is relative to the key before it, and the axis is stored as given,
              // without being normalised.
              key.angle = plan.angle;
              key.axis[0] = plan.x;
              key.axis[1] = plan.y;
              key.axis[2] = plan.z;
            });
}

void SetFovKeys(Model* model, ModelTrack* track, const std::vector<ScalarKeyPlan>& keys) {
  SetKeysOf(model, track->fovKeys, track->fovKeyCount, keys,
            [](ModelScalarKey& key, const ScalarKeyPlan& plan) { key.value = plan.value; });
}

void SetRollKeys(Model* model, ModelTrack* track, const std::vector<ScalarKeyPlan>& keys) {
  SetKeysOf(model, track->rollKeys, track->rollKeyCount, keys,
            [](ModelScalarKey& key, const ScalarKeyPlan& plan) { key.value = plan.value; });
}

ModelTrack* AddStillNode(Model* model, const char* name, uint16_t nodeNumber, uint16_t parent) {
  ModelTrack* track = AddNode(model, TrackKindObject, name, nodeNumber, parent);
  SetPositionKeys(model, track, {{0, 0, 0, 0}});
  // A turn of 0 about z: the axis is still a unit vector.
  SetRotationKeys(model, track, {{0, 0, 0, 0, 1}});
  SetScaleKeys(model, track, {{0, 1, 1, 1}});
  return track;
}

// A camera takes three entries: the camera record, a camera node and a target node. Eye and target
// are written both to the record and as keys at frame 0, so the two agree.
void AddCamera(Model* model, const char* name, uint16_t nodeNumber, std::array<float, 3> eye,
               std::array<float, 3> target, float fov, float roll) {
  ModelCamera* camera = AddModelCamera(model, name);
  Need(camera != nullptr);
  for (int c = 0; c < 3; ++c) {
    camera->position[c] = eye[c];
    camera->target[c] = target[c];
  }
  camera->lens = 35;
  ModelTrack* node = AddNode(model, TrackKindCamera, name, nodeNumber);
  SetPositionKeys(model, node, {{0, eye[0], eye[1], eye[2]}});
  SetFovKeys(model, node, {{0, fov}});
  SetRollKeys(model, node, {{0, roll}});
  // Takes the number after nodeNumber, so callers must leave it free. The target shares the
  // camera's name; its kind tells the two nodes apart.
  ModelTrack* targetNode = AddNode(model, TrackKindCameraTarget, name, static_cast<uint16_t>(nodeNumber + 1));
  SetPositionKeys(model, targetNode, {{0, target[0], target[1], target[2]}});
}

void WriteModel(Model* model, const std::string& fileName) {
  // Has to come before writing, since it links the model.
  Need(FinishModel(model));
  WriteModelFile(*model, fileName.c_str());
  ReleaseModel(model);
}

Scene* NewTestScene(int objects, int tracks) {
  Scene* scene = new Scene();
  if (objects > 0) {
    // Stored as the last index in 8 bits, so at most 256 objects fit. With a count of 0 the index
    // stays 0 too, and only the null array shows that there are none.
    scene->lastObject = static_cast<uint8_t>(objects - 1);
    scene->objects = new SceneObject[objects]();
    for (int i = 0; i < objects; ++i) {
      // -1 means no vertices, although each array has one element allocated.
      scene->objects[i].lastVertex = -1;
      scene->objects[i].lastFace = -1;
      scene->objects[i].vertices = new SceneVertex[1]();
      scene->objects[i].workVertices = new SceneVertex[1]();
      scene->objects[i].faces = new SceneFace[1]();
      // A zeroed matrix would be singular, so the axes start as an identity.
      scene->objects[i].axes[0][0] = scene->objects[i].axes[1][1] = scene->objects[i].axes[2][2] = 1;
    }
  }
  if (tracks > 0) {
    scene->lastTrack = static_cast<uint8_t>(tracks - 1);
    scene->tracks = new Track[tracks]();
    // Needed because a zeroed parent would name object 0.
    for (int k = 0; k < tracks; ++k) scene->tracks[k].parent = SceneNoParent;
  }
  return scene;
}

void DeleteTestScene(Scene* scene) {
  // Frees the arrays the scene owns, so it must run before the record itself is deleted.
  ReleaseScene(*scene);
  delete scene;
}

void SetObject(Scene& scene, int i, const std::vector<SceneVertex>& vertices, const std::vector<SceneFace>& faces,
               uint16_t track) {
  SceneObject& object = scene.objects[i];
  delete[] object.vertices;
  delete[] object.workVertices;
  delete[] object.faces;
  // For an empty list size() - 1 wraps, and the cast to 16 bits turns it into -1, the mark for
  // none. Three vertices give 2.
  object.lastVertex = static_cast<int16_t>(vertices.size() - 1);
  // One element more than needed, so an empty list still gets a real array.
  object.vertices = new SceneVertex[vertices.size() + 1]();
  object.workVertices = new SceneVertex[vertices.size() + 1]();
  for (size_t k = 0; k < vertices.size(); ++k) object.vertices[k] = vertices[k];
  object.lastFace = static_cast<int16_t>(faces.size() - 1);
  object.faces = new SceneFace[faces.size() + 1]();
  for (size_t f = 0; f < faces.size(); ++f) object.faces[f] = faces[f];
  // Stored unchecked, which lets a test point an object past the last track.
  object.trackIndex = track;
}

void SetKeys(SplineChannel& channel, const std::vector<std::pair<uint16_t, float>>& keys) {
  // Clears the old keys with their tangents and tension, so nothing is left over when the new list
  // is shorter.
  channel = SplineChannel{};
  for (const auto& [frame, value] : keys) {
    SplineKey& key = channel.keys[channel.count++];
    key.frame = frame;
    key.value = value;
  }
  // Comes after the loop because a key's tangents depend on its neighbours.
  ComputeChannelTangents(channel);
}

// Splits each point into three channels with the same frames, so x, y and z stay in step.
void SetPositions(Track& track, const std::vector<std::pair<uint16_t, Vector3>>& keys) {
  std::vector<std::pair<uint16_t, float>> x, y, z;
  for (const auto& [frame, p] : keys) {
    x.push_back({frame, p.x});
    y.push_back({frame, p.y});
    z.push_back({frame, p.z});
  }
  SetKeys(track.channels[ChannelPositionX], x);
  SetKeys(track.channels[ChannelPositionY], y);
  SetKeys(track.channels[ChannelPositionZ], z);
}

void SetCamera(Scene& scene, int k, uint16_t positionTrack, uint16_t targetTrack, Vector3 eye, Vector3 target,
               float fov, float roll) {
  // k becomes the last camera, so cameras have to be set in rising order; a lower k later would
  // hide those above it.
  scene.lastCamera = static_cast<uint8_t>(k);
  scene.cameras[k] = {eye, target, 35, positionTrack, targetTrack};
  // lastTrack is 0 for one track and for none, so the pointer is tested as well. A track number
  // out of range is kept in the camera, but no keys are written.
  if (positionTrack <= scene.lastTrack && scene.tracks) {
    Track& p = scene.tracks[positionTrack];
    SetPositions(p, {{0, eye}});
    SetKeys(p.channels[ChannelFieldOfView], {{0, fov}});
    SetKeys(p.channels[ChannelRoll], {{0, roll}});
  }
  if (targetTrack <= scene.lastTrack && scene.tracks) SetPositions(scene.tracks[targetTrack], {{0, target}});
}

void SetPlainTexture(Scene& scene, int slot, uint32_t colour, uint16_t size) {
  TextureSlot& target = scene.textureSlots[slot];
  Picture old{target.width, target.height, target.pixels};
  FreePicture(&old);
  Picture picture = MakePicture(size, size);
  for (int n = 0; n < size * size; ++n) picture.pixels[n] = colour;
  // The slot now owns the pixels, so picture is not freed here.
  target = {picture.pixels, picture.width, picture.height};
}

}  // namespace scenetest
