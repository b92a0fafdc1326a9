/*
 * Makes the input of the 3DS tests in two ways. Raw files are put together from the inside out:
 * little-endian values are joined into payloads, payloads are wrapped in chunks, and the finished
 * bytes go to the reader through a file or straight from memory. The sample scene is instead
 * filled in through the model building procedures: materials, objects, light and camera first,
 * then the tracks that refer to them by name, and FinishModel last. The caller owns the scene it
 * gets and has to release it.
 */
#include "model_fixtures.h"

#include <cstring>

#include "base/little_endian.h"
#include "formats/model_build.h"
#include "support/scratch_dir.h"

namespace modeltest {

Bytes Word(uint16_t value) {
  Bytes out;
  PutLe16(out, value);
  return out;
}

Bytes Dword(uint32_t value) {
  Bytes out;
  PutLe32(out, value);
  return out;
}

// memcpy takes over the bit pattern without breaking the aliasing rules. 1.0f has the bits
// 0x3F800000 and is stored as 00 00 80 3F.
Bytes Single(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Dword(bits);
}

Bytes Singles(std::initializer_list<float> values) {
  Bytes out;
  for (float value : values) {
    Bytes one = Single(value);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

Bytes Name(const std::string& name) {
  Bytes out(name.begin(), name.end());
  out.push_back(0);
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The length is written unchecked, so a test can state 0 or more bytes than follow.
Bytes ChunkWithLength(uint16_t id, uint32_t length, std::initializer_list<Bytes> parts) {
  return Cat({Word(id), Dword(length), Cat(parts)});
}

// The stated length includes the header's own 6 bytes, 2 for the id and 4 for the length. An empty
// chunk thus says 6, and a chunk holding just that one says 12. Inner chunks are complete before
// the outer one is measured, which keeps nested lengths right.
Bytes Chunk(uint16_t id, std::initializer_list<Bytes> parts) {
  Bytes payload = Cat(parts);
  return Cat({Word(id), Dword(static_cast<uint32_t>(payload.size() + 6)), payload});
}

Bytes EditorFile(std::initializer_list<Bytes> editorChunks) {
  return Chunk(0x4D4D, {Chunk(0x3D3D, {Cat(editorChunks)})});
}

Bytes KeyframerFile(std::initializer_list<Bytes> keyframerChunks) {
  return Chunk(0x4D4D, {Chunk(0xB000, {Cat(keyframerChunks)})});
}

// Ten zero bytes come before the count. Nothing ties the count to the keys that follow, so the
// caller has to append that many.
Bytes KeyHeader(uint32_t count) { return Cat({Word(0), Dword(0), Dword(0), Dword(count)}); }

Bytes MeshObject(const std::string& name, std::initializer_list<float> vertexCoordinates,
                 std::initializer_list<uint16_t> faceWords, std::initializer_list<Bytes> moreChunks) {
  // Counts come from whole division: 9 coordinates give 3 vertices, and below, 8 words give 2
  // faces. Leftover values would be written but not counted, so pass multiples of 3 and of 4.
  Bytes vertices = Cat({Word(static_cast<uint16_t>(vertexCoordinates.size() / 3)), Singles(vertexCoordinates)});
  Bytes faces = Word(static_cast<uint16_t>(faceWords.size() / 4));
  for (uint16_t word : faceWords) {
    Bytes one = Word(word);
    faces.insert(faces.end(), one.begin(), one.end());
  }
  return Chunk(0x4000, {Name(name), Chunk(0x4100, {Chunk(0x4110, {vertices}), Chunk(0x4120, {faces}),
                                                  Cat(moreChunks)})});
}

// Calls that leave out fileName share one file name. A pending error code makes the load fail
// whatever the bytes are.
bool LoadBytes(const Bytes& bytes, Model*& model, const char* fileName) {
  testsupport::WriteFileBytes(fileName, bytes);
  return LoadModel(model, fileName);
}

bool LoadMemoryBytes(const Bytes& bytes, Model*& model) { return LoadModelFromMemory(model, bytes.data(), bytes.size()); }

namespace {

// The sample's keys set one flag bit for each value that is not 0, in argument order from tension
// (1) to easeFrom (16). 0x05 goes with tension -0.5 and bias 0.25, 0x18 with the two ease values.
// Keep flags and values in step when changing a key.
SplineParams Params(uint16_t flags, float tension, float continuity, float bias, float easeTo, float easeFrom) {
  return {flags, tension, continuity, bias, easeTo, easeFrom};
}

// The lowest bit is the edge ca, not ab. Flags 7 show all three edges without wrapping; flags 5
// show ca and ab and hide bc.
void SetFace(ModelFace& face, uint16_t a, uint16_t b, uint16_t c, uint16_t flags, const char* material) {
  face.a = a;
  face.b = b;
  face.c = c;
  face.caVisible = (flags & 1) != 0;
  face.bcVisible = (flags & 2) != 0;
  face.abVisible = (flags & 4) != 0;
  face.uWrap = (flags & 8) != 0;
  face.vWrap = (flags & 16) != 0;
  SetModelName(face.materialName, material);
}

// A local system with a distinct value in every cell (so that an exchange
// of rows or columns shows) that other programs can still invert.
void SetMatrix(ModelObject& object, float origin) {
  // In each row the diagonal value exceeds the sum of the other two, which guarantees an inverse.
  const float axes[3][3] = {{2.0f, 0.5f, 0.25f}, {0.125f, 3.0f, 0.75f}, {0.375f, 0.625f, 4.0f}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) object.meshMatrix[row][column] = axes[row][column];
  }
  // The fourth row is the origin, and its cells differ too: 5 gives 5, 6, 7 and -20 gives -20,
  // -19, -18.
  for (int column = 0; column < 3; ++column) object.meshMatrix[3][column] = origin + column;
}

void AddCube(Model* model) {
  ModelObject* cube = AddModelObject(model, "Cube");
  // The array has to exist before the loop writes to it; its count is handed over in the same call
  // so that the two stay together.
  ReplaceModelArray(model, cube->vertices, cube->vertexCount, 8);
  for (int i = 0; i < 8; ++i) {
    ModelVertex& vertex = cube->vertices[i];
    // The bits of i pick the side on each axis: corner 5 (binary 101) is (1, -2, 3). The half
    // sizes 1, 2 and 3 differ, so exchanged axes show.
    vertex.x = (i & 1) ? 1.0f : -1.0f;
    vertex.y = (i & 2) ? 2.0f : -2.0f;
    vertex.z = (i & 4) ? 3.0f : -3.0f;
    vertex.u = (i & 1) ? 1.0f : 0.0f;
    vertex.v = (i & 2) ? 0.5f : -0.25f;
  }
  // Two triangles for each side, in the corner numbering above: the first pair uses corners 0 to
  // 3, where z is -3, the second 4 to 7, where z is 3.
  static const uint16_t corners[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                          {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
  ReplaceModelArray(model, cube->faces, cube->faceCount, 12);
  for (uint16_t i = 0; i < 12; ++i) {
    // Steps of 5 modulo 32 give 12 different flag sets: face 3 gets 15, face 7 gets 35 - 32 = 3.
    // Each of the five flags is thus set on some faces and clear on others.
    SetFace(cube->faces[i], corners[i][0], corners[i][1], corners[i][2], static_cast<uint16_t>(i * 5 % 32),
            i % 2 == 0 ? "Brick" : "Glass");
  }
  SetMatrix(*cube, 5.0f);
  cube->visible = true;
}

void AddFloor(Model* model) {
  ModelObject* floor = AddModelObject(model, "Floor");
  ReplaceModelArray(model, floor->vertices, floor->vertexCount, 4);
  const float corners[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
  for (int i = 0; i < 4; ++i) {
    // Corner (10, -10) becomes the vertex (10, -5, -10) with u 1 and v -1.
    floor->vertices[i] = {corners[i][0], -5.0f, corners[i][1], corners[i][0] / 10, corners[i][1] / 10};
  }
  ReplaceModelArray(model, floor->faces, floor->faceCount, 2);
  SetFace(floor->faces[0], 0, 1, 2, 7, "Brick");
  SetFace(floor->faces[1], 0, 2, 3, 7, "Brick");
  SetMatrix(*floor, -20.0f);
  // The cube is visible and the floor is not, so both values of the field occur.
  floor->visible = false;
}

// A parent is given by node number, so the floor's parent 0 is the cube. The camera and its target
// share the name "Camera01" and differ in kind alone.
void AddTracks(Model* model) {
  ModelTrack* cube = AddModelTrack(model, TrackKindObject, "Cube");
  cube->nodeNumber = 0;
  cube->parent = ModelNoParent;
  cube->pivot[0] = 0.5f;
  cube->pivot[1] = 1.5f;
  cube->pivot[2] = 2.5f;
  ReplaceModelArray(model, cube->positionKeys, cube->positionKeyCount, 2);
  cube->positionKeys[0] = {0, {1, 2, 3}, Params(0x1F, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f)};
  cube->positionKeys[1] = {100, {4, 5, 6}, Params(0x05, -0.5f, 0, 0.25f, 0, 0)};
  ReplaceModelArray(model, cube->rotationKeys, cube->rotationKeyCount, 2);
  cube->rotationKeys[0] = {0, 0.0f, {0, 0, 1}, Params(0, 0, 0, 0, 0, 0)};
  // The angle is in radians: a quarter turn about the y axis at frame 50.
  cube->rotationKeys[1] = {50, 1.5707964f, {0, 1, 0}, Params(0x02, 0, 0.75f, 0, 0, 0)};
  ReplaceModelArray(model, cube->scaleKeys, cube->scaleKeyCount, 1);
  cube->scaleKeys[0] = {0, {1, 1, 2}, Params(0, 0, 0, 0, 0, 0)};
  ReplaceModelArray(model, cube->morphKeys, cube->morphKeyCount, 1);
  cube->morphKeys[0] = {10, "Floor", Params(0x18, 0, 0, 0, 0.125f, 0.625f)};

  ModelTrack* floor = AddModelTrack(model, TrackKindObject, "Floor");
  floor->nodeNumber = 1;
  floor->parent = 0;
  ReplaceModelArray(model, floor->positionKeys, floor->positionKeyCount, 1);
  floor->positionKeys[0] = {0, {0, -5, 0}, Params(0, 0, 0, 0, 0, 0)};

  ModelTrack* camera = AddModelTrack(model, TrackKindCamera, "Camera01");
  camera->nodeNumber = 2;
  camera->parent = ModelNoParent;
  ReplaceModelArray(model, camera->positionKeys, camera->positionKeyCount, 2);
  camera->positionKeys[0] = {0, {0, 10, -50}, Params(0, 0, 0, 0, 0, 0)};
  camera->positionKeys[1] = {100, {20, 10, -40}, Params(0x07, 0.5f, -0.5f, 1.0f, 0, 0)};
  ReplaceModelArray(model, camera->fovKeys, camera->fovKeyCount, 2);
  camera->fovKeys[0] = {0, 45.0f, Params(0, 0, 0, 0, 0, 0)};
  camera->fovKeys[1] = {100, 60.0f, Params(0x01, 0.25f, 0, 0, 0, 0)};
  ReplaceModelArray(model, camera->rollKeys, camera->rollKeyCount, 1);
  camera->rollKeys[0] = {0, 5.0f, Params(0, 0, 0, 0, 0, 0)};

  ModelTrack* target = AddModelTrack(model, TrackKindCameraTarget, "Camera01");
  target->nodeNumber = 3;
  target->parent = ModelNoParent;
  ReplaceModelArray(model, target->positionKeys, target->positionKeyCount, 2);
  target->positionKeys[0] = {0, {0, 0, 0}, Params(0, 0, 0, 0, 0, 0)};
  target->positionKeys[1] = {100, {1, 2, 3}, Params(0, 0, 0, 0, 0, 0)};

  // Other programs want a node for every light.
  ModelTrack* sun = AddModelTrack(model, TrackKindSpotlight, "Sun");
  sun->nodeNumber = 4;
  sun->parent = ModelNoParent;
  ReplaceModelArray(model, sun->positionKeys, sun->positionKeyCount, 1);
  sun->positionKeys[0] = {0, {100, 200, 300}, Params(0, 0, 0, 0, 0, 0)};
}

}  // namespace

Model* MakeSampleModel() {
  Model* model = NewModel();
  ModelMaterial* brick = AddModelMaterial(model, "Brick");
  brick->ambient[0] = 10;
  brick->ambient[1] = 20;
  brick->ambient[2] = 30;
  SetModelName(brick->textureFile, "brick.tga");
  brick->texturePercent = 100;
  // Glass gets no texture, which covers the empty file name.
  ModelMaterial* glass = AddModelMaterial(model, "Glass");
  glass->ambient[0] = 200;
  glass->ambient[1] = 100;
  glass->ambient[2] = 50;

  AddCube(model);
  AddFloor(model);
  AddModelLight(model, "Sun");

  ModelCamera* camera = AddModelCamera(model, "Camera01");
  // The position equals the camera track's first key, while the target equals the last key of the
  // target track, not its first.
  camera->position[0] = 0;
  camera->position[1] = 10;
  camera->position[2] = -50;
  camera->target[0] = 1;
  camera->target[1] = 2;
  camera->target[2] = 3;
  camera->bank = 0.5f;
  camera->lens = 35.0f;

  model->firstFrame = 0;
  model->lastFrame = 100;
  // The count is last minus first, although frames 0 to 100 are 101 numbers.
  model->frameCount = 100;
  AddTracks(model);
  FinishModel(model);
  return model;
}

}  // namespace modeltest
