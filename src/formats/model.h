#pragma once
// The records a 3DS file is read into, and the reader's public operations.
// One Model holds the file's objects, cameras, lights, materials and
// keyframer node tracks. Every coordinate triple is stored with the file's
// y and z exchanged: the file's (x, y, z) is kept as (x, z, y).
//
// Records of one kind are linked in file order through `next`; after
// reading, the model also holds an array of pointers to them in the same
// order. Everything is allocated zero-filled, so what the file does not
// supply is 0.
#include <cstddef>
#include <cstdint>

// Longest stored names: 32 characters for names, 12 for texture file names
// (the arrays below hold one more byte for the terminating zero).
constexpr int ModelNameLength = 32;
constexpr int ModelTextureFileLength = 12;

// A track index of a camera that has no such node.
constexpr uint16_t ModelNoTrack = 0xFFFF;
// The parent number of a node without a parent.
constexpr uint16_t ModelNoParent = 0xFFFF;

// Kinds of keyframer nodes.
constexpr uint8_t TrackKindObject = 1;
constexpr uint8_t TrackKindCamera = 2;
constexpr uint8_t TrackKindCameraTarget = 4;
constexpr uint8_t TrackKindSpotlight = 8;
constexpr uint8_t TrackKindSpotlightTarget = 16;
constexpr uint8_t TrackKindOmnilight = 32;

// The reader's error codes.
constexpr int32_t ModelErrorNone = 0;
constexpr int32_t ModelErrorEmptyName = 1;
constexpr int32_t ModelErrorCannotOpen = 2;
constexpr int32_t ModelErrorCannotRead = 3;
constexpr int32_t ModelErrorNoMemory = 4;
constexpr int32_t ModelErrorNot3ds = 5;
constexpr int32_t ModelErrorCorrupt = 6;
constexpr int32_t ModelErrorCannotFree = 7;

// The parameters every key carries. flags says which were in the file
// (bit 0 tension, 1 continuity, 2 bias, 3 ease to, 4 ease from); the others stay 0.
struct SplineParams {
  uint16_t flags;
  float tension;
  float continuity;
  float bias;
  float easeTo;
  float easeFrom;
};

struct ModelVertex {
  float x, y, z;
  float u, v;  // 0 when the object has no mapping coordinates
};

struct ModelFace {
  uint16_t a, b, c;  // vertex indices
  bool abVisible;
  bool bcVisible;
  bool caVisible;
  bool uWrap;
  bool vWrap;
  char materialName[ModelNameLength + 1];
  uint16_t materialIndex;  // index into Model::materials of the material so named, else 0
};

struct ModelObject {
  ModelObject* next;
  char name[ModelNameLength + 1];
  uint16_t vertexCount;
  ModelVertex* vertices;
  uint16_t faceCount;
  ModelFace* faces;
  // The local coordinate system: rows 0, 1, 2 are the axes, row 3 the origin.
  // Row 1 is the file's z axis and row 2 its y axis, each row exchanged too.
  float meshMatrix[4][3];
  bool visible;
  uint16_t trackIndex;  // index into Model::tracks of the node named like the object, else 0
};

struct ModelMaterial {
  ModelMaterial* next;
  char name[ModelNameLength + 1];
  uint8_t ambient[4];  // red, green, blue, 0
  char textureFile[ModelTextureFileLength + 1];
  uint16_t texturePercent;
};

struct ModelLight {
  ModelLight* next;
  char name[ModelNameLength + 1];
};

struct ModelCamera {
  ModelCamera* next;
  char name[ModelNameLength + 1];
  float position[3];
  float target[3];
  float bank;
  float lens;
  uint16_t positionTrack;  // index into Model::tracks, or ModelNoTrack
  uint16_t targetTrack;    // index into Model::tracks, or ModelNoTrack
};

struct ModelVectorKey {
  uint16_t frame;
  float value[3];
  SplineParams params;
};

struct ModelRotationKey {
  uint16_t frame;
  float angle;  // radians, relative to the previous key
  float axis[3];
  SplineParams params;
};

struct ModelMorphKey {
  uint16_t frame;
  char targetName[ModelNameLength + 1];
  SplineParams params;
};

struct ModelScalarKey {
  uint16_t frame;
  float value;  // degrees for field of view and roll
  SplineParams params;
};

// One keyframer node. A key array the file does not supply is null with count 0.
struct ModelTrack {
  ModelTrack* next;
  uint16_t nodeNumber;
  uint16_t parent;  // node number of the parent, or ModelNoParent
  uint8_t kind;     // one of the TrackKind values
  char name[ModelNameLength + 1];
  float pivot[3];
  uint16_t positionKeyCount;
  ModelVectorKey* positionKeys;
  uint16_t rotationKeyCount;
  ModelRotationKey* rotationKeys;
  uint16_t scaleKeyCount;
  ModelVectorKey* scaleKeys;
  uint16_t morphKeyCount;
  ModelMorphKey* morphKeys;
  uint16_t fovKeyCount;
  ModelScalarKey* fovKeys;
  uint16_t rollKeyCount;
  ModelScalarKey* rollKeys;
};

struct Model {
  uint32_t totalBytes;  // every record and array allocated for this model
  uint16_t objectCount;
  ModelObject** objects;
  ModelObject* objectList;
  uint16_t cameraCount;
  ModelCamera** cameras;
  ModelCamera* cameraList;
  uint16_t lightCount;
  ModelLight** lights;
  ModelLight* lightList;
  uint16_t materialCount;
  ModelMaterial** materials;
  ModelMaterial* materialList;
  uint16_t frameCount;  // |lastFrame - firstFrame|
  uint16_t firstFrame;
  uint16_t lastFrame;
  uint16_t trackCount;
  ModelTrack** tracks;
  ModelTrack* trackList;
};

// Reads a 3DS file into a new Model and sets model to it. True when the file
// was read without error. While an earlier error has not been taken, returns
// false at once and leaves model alone. A file that is not a 3DS file, or is
// corrupt, still sets model (to what was read before the fault) and returns
// false; read the code with TakeModelError.
bool LoadModel(Model*& model, const char* fileName);
// The same reading over a 3DS file held in memory (the bytes are only read).
// Sizes above 0xFFFFFFF0 give code 3, as a file that large does.
bool LoadModelFromMemory(Model*& model, const void* bytes, size_t size);

// Releases a Model and sets model to null. False (and nothing released) while
// an earlier error has not been taken, or with code 7 when model is null.
bool FreeModel(Model*& model);

// Returns the reader's error code and clears it. The code stays set until
// taken, and makes LoadModel and FreeModel refuse to work meanwhile.
int32_t TakeModelError();

// The message for an error code; "Unknown error!" for 0 and unknown codes.
const char* ModelErrorText(int32_t code);
