/*
 * Turns a model file or memory image into a Scene and manages the scene's textures and memory.
 * Both build functions load into the shared SceneModel and hand over to BuildFromModel, which
 * checks the model, copies it and frees it again. The scene owns everything copied, so it does not
 * depend on the model afterwards. FillScene overwrites the array pointers without freeing them, so
 * a scene that already holds a model must go through ReleaseScene first. Textures are set
 * separately, slot by slot.
 */
#include "scene/scene_build.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/io_error.h"
#include "base/program_end.h"
#include "formats/model.h"
#include "formats/picture.h"
#include "formats/tga_reader.h"
#include "scene/quaternion.h"

extern "C" char* program_invocation_short_name;

namespace {

// The builder's model variable, shared by every scene: LoadModel sets it.
Model* SceneModel = nullptr;

// The scene builder's lines go to standard output; a failed write is fatal.
void PrintLine(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vprintf(format, arguments);
  va_end(arguments);
  // vprintf may only fill the buffer, so the flush makes a failed write show up at this line
  // rather than later.
  if (written < 0 || std::fflush(stdout) != 0) FailIo("write", "standard output", "", errno);
}

// Why a model cannot become a scene, or null when it can.
bool Refuse(const char* fileName, const char* format, ...) {
  char reason[200];
  va_list arguments;
  va_start(arguments, format);
  // Text beyond 199 characters is cut, so a long name from the file cannot overrun reason.
  std::vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  PrintLine("%s: cannot build a scene from \"%s\": %s\n", program_invocation_short_name, fileName, reason);
  // The result is always false, so a check can report and fail in one return statement.
  return false;
}

// Runs before anything is allocated, because FillScene and its helpers narrow the counts without
// testing them again. It stops at the first limit broken, so one reason is printed per model.
bool FitsInScene(const Model& model, const char* fileName) {
  // Counts are stored less one in 8 bits, so zero objects would wrap to 255 and read as 256.
  if (model.objectCount == 0) return Refuse(fileName, "it has no mesh object");
  if (model.objectCount > 256) return Refuse(fileName, "%u objects, more than 256", unsigned(model.objectCount));
  if (model.cameraCount > 256) return Refuse(fileName, "%u cameras, more than 256", unsigned(model.cameraCount));
  if (model.materialCount > 256) {
    return Refuse(fileName, "%u materials, more than 256", unsigned(model.materialCount));
  }
  if (model.trackCount > 256) {
    return Refuse(fileName, "%u keyframer nodes, more than 256", unsigned(model.trackCount));
  }
  for (int i = 0; i < model.objectCount; ++i) {
    const ModelObject& object = *model.objects[i];
    if (object.vertexCount > SceneVertexCapacity) {
      return Refuse(fileName, "object \"%s\" has %u vertices, more than %d", object.name,
                    unsigned(object.vertexCount), SceneVertexCapacity);
    }
    // lastFace is a signed 16-bit count.
    if (object.faceCount > 32768) {
      return Refuse(fileName, "object \"%s\" has %u faces, more than 32768", object.name, unsigned(object.faceCount));
    }
    for (int f = 0; f < object.faceCount; ++f) {
      const ModelFace& face = object.faces[f];
      // The indices are unsigned and an index equal to the count is already too large, so an
      // object without vertices cannot have any face.
      if (face.a >= object.vertexCount || face.b >= object.vertexCount || face.c >= object.vertexCount) {
        return Refuse(fileName, "face %d of object \"%s\" names a vertex beyond its %u", f, object.name,
                      unsigned(object.vertexCount));
      }
    }
  }
  for (int k = 0; k < model.trackCount; ++k) {
    const ModelTrack& track = *model.tracks[k];
    const uint16_t counts[] = {track.positionKeyCount, track.rotationKeyCount, track.scaleKeyCount,
                               track.fovKeyCount, track.rollKeyCount};
    // The copy loops do not look at the counts again, so all five kinds of key are limited here.
    for (uint16_t count : counts) {
      if (count > SplineKeyCapacity) {
        return Refuse(fileName, "node \"%s\" has a track of %u keys, more than %d", track.name, unsigned(count),
                      SplineKeyCapacity);
      }
    }
  }
  return true;
}

void CopyObject(const ModelObject& from, SceneObject& to) {
  const int count = from.vertexCount;
  to.lastVertex = static_cast<int16_t>(count - 1);
  // The parentheses zero the arrays. A count of 0 is valid too: it gives empty arrays that
  // delete[] accepts, and lastVertex is -1.
  to.vertices = new SceneVertex[count]();
  to.workVertices = new SceneVertex[count]();
  // One offset for u and v: the smallest of 0 and every coordinate, truncated
  // toward zero. Whole-number shifts leave the wrapped mapping unchanged.
  float smallest = 0.0f;
  for (int k = 0; k < count; ++k) {
    const ModelVertex& v = from.vertices[k];
    to.vertices[k] = {v.x, v.y, v.z, v.u, v.v};
    if (v.u < smallest) smallest = v.u;
    if (v.v < smallest) smallest = v.v;
  }
  // Leaves every coordinate above zero. A smallest value of -2.3 truncates to -2, the offset is 3
  // and the coordinate becomes 0.7. Without negative coordinates the offset is still 1.
  const double offset = 1.0 - std::trunc(double(smallest));
  // A second pass is needed because the offset depends on the smallest coordinate of the whole
  // object.
  for (int k = 0; k < count; ++k) {
    to.vertices[k].u = static_cast<float>(to.vertices[k].u + offset);
    to.vertices[k].v = static_cast<float>(to.vertices[k].v + offset);
  }
  // The largest accepted count, 32768, gives 32767, which just fits; no faces gives -1.
  to.lastFace = static_cast<int16_t>(from.faceCount - 1);
  to.faces = new SceneFace[from.faceCount]();
  for (int f = 0; f < from.faceCount; ++f) {
    const ModelFace& face = from.faces[f];
    to.faces[f] = {face.a, face.b, face.c, static_cast<uint8_t>(face.materialIndex)};
  }
  to.trackIndex = from.trackIndex;
  // Row 3 of the mesh matrix is the translation and rows 0 to 2 are the axes, as for row vectors.
  to.origin = MakeVector(from.meshMatrix[3][0], from.meshMatrix[3][1], from.meshMatrix[3][2]);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) to.axes[r][c] = from.meshMatrix[r][c];
  }
}

void SetKey(SplineKey& key, uint16_t frame, const SplineParams& params, float value) {
  key.frame = frame;
  key.tension = params.tension;
  key.continuity = params.continuity;
  key.bias = params.bias;
  key.value = value;
}

// Splits each three-part key over three consecutive channels, repeating its frame and parameters
// in each. This relies on X, Y and Z being numbered in a row in TrackChannel: scale keys go to
// channels 3, 4 and 5.
void CopyVectorKeys(const ModelVectorKey* keys, uint16_t count, SplineChannel* channels) {
  for (int c = 0; c < 3; ++c) {
    channels[c].count = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i) SetKey(channels[c].keys[i], keys[i].frame, keys[i].params, keys[i].value[c]);
  }
}

void CopyScalarKeys(const ModelScalarKey* keys, uint16_t count, SplineChannel& channel) {
  channel.count = static_cast<uint8_t>(count);
  for (int i = 0; i < count; ++i) SetKey(channel.keys[i], keys[i].frame, keys[i].params, keys[i].value);
}

void CopyTrack(const ModelTrack& from, Track& to) {
  to.pivot = MakeVector(from.pivot[0], from.pivot[1], from.pivot[2]);
  to.parent = from.parent;
  CopyVectorKeys(from.positionKeys, from.positionKeyCount, &to.channels[ChannelPositionX]);
  // The file turns each key relative to the previous one; the scene holds absolute rotations.
  to.rotation.count = static_cast<uint8_t>(from.rotationKeyCount);
  for (int i = 0; i < from.rotationKeyCount; ++i) {
    const ModelRotationKey& key = from.rotationKeys[i];
    RotationKey& r = to.rotation.keys[i];
    r.frame = key.frame;
    r.tension = key.params.tension;
    r.continuity = key.params.continuity;
    r.bias = key.params.bias;
    r.rotation = QuatFromAngleAxis(key.angle, MakeVector(key.axis[0], key.axis[1], key.axis[2]));
    // The previous key is already absolute, so the loop must run in key order. Turns of 30 and
    // then 20 degrees about one axis give absolute rotations of 30 and 50 degrees.
    if (i > 0) r.rotation = QuatMultiply(to.rotation.keys[i - 1].rotation, r.rotation);
  }
  CopyVectorKeys(from.scaleKeys, from.scaleKeyCount, &to.channels[ChannelScaleX]);
  CopyScalarKeys(from.fovKeys, from.fovKeyCount, to.channels[ChannelFieldOfView]);
  CopyScalarKeys(from.rollKeys, from.rollKeyCount, to.channels[ChannelRoll]);
  for (SplineChannel& channel : to.channels) ComputeChannelTangents(channel);
  // Comes after the key loop because a control quaternion is worked out from the rotations on both
  // sides of its key.
  ComputeRotationControls(to.rotation);
}

void FillScene(Scene& scene, const Model& model) {
  scene.firstFrame = model.firstFrame;
  scene.lastFrame = model.lastFrame;
  scene.lastObject = static_cast<uint8_t>(model.objectCount - 1);
  scene.objects = new SceneObject[model.objectCount]();
  for (int i = 0; i < model.objectCount; ++i) CopyObject(*model.objects[i], scene.objects[i]);

  // BuildFromModel deals with a model without cameras before this call; here a count of 0 would
  // wrap to 255.
  scene.lastCamera = static_cast<uint8_t>(model.cameraCount - 1);
  for (int k = 0; k < model.cameraCount; ++k) {
    const ModelCamera& camera = *model.cameras[k];
    scene.cameras[k] = {MakeVector(camera.position[0], camera.position[1], camera.position[2]),
                        MakeVector(camera.target[0], camera.target[1], camera.target[2]), camera.lens,
                        camera.positionTrack, camera.targetTrack};
  }
  // Only the count: a face's material index selects its texture slot directly.
  if (model.materialCount > 0) scene.lastMaterial = static_cast<uint8_t>(model.materialCount - 1);

  // Without tracks the pointer is left alone, and while it is null SceneTrackCount returns 0
  // whatever lastTrack holds.
  if (model.trackCount > 0) {
    scene.lastTrack = static_cast<uint8_t>(model.trackCount - 1);
    scene.tracks = new Track[model.trackCount]();
    for (int k = 0; k < model.trackCount; ++k) CopyTrack(*model.tracks[k], scene.tracks[k]);
  }
}

void ReleaseModel() {
  // An error from freeing is fetched and dropped, so it does not change the outcome of the build.
  if (SceneModel != nullptr && !FreeModel(SceneModel)) TakeModelError();
  // The variable outlives this build and is shared, so it must not keep pointing at a freed model.
  SceneModel = nullptr;
}

// The model just read (loaded is false when the reader failed) into the scene.
bool BuildFromModel(Scene& scene, bool loaded, const char* name) {
  if (!loaded) {
    // Taken before ReleaseModel, which may fetch an error code of its own.
    const int32_t code = TakeModelError();
    PrintLine("\xBB ERROR! %s\n", ModelErrorText(code));
    // A partly read model is no sound basis: the scene stays empty.
    ReleaseModel();
    return false;
  }
  const Model& model = *SceneModel;
  if (!FitsInScene(model, name)) {
    ReleaseModel();
    return false;
  }
  // FitsInScene lets zero cameras through. The case is not treated as a refusal: EndProgram is
  // called instead of returning false.
  if (model.cameraCount == 0) {
    PrintLine("*** No cameras in mesh!\n");
    EndProgram(0);
  }
  FillScene(scene, model);
  // Possible only because FillScene copies vertices, faces and keys by value and keeps no pointer
  // into the model.
  ReleaseModel();
  return true;
}
}  // namespace

bool BuildScene(Scene& scene, const char* fileName) {
  // The load is an argument, so it has finished and SceneModel is set before BuildFromModel
  // begins.
  return BuildFromModel(scene, LoadModel(SceneModel, fileName), fileName);
}

// The name serves only for the refusal message; nothing is opened by it.
bool BuildSceneFromMemory(Scene& scene, const void* bytes, size_t size, const char* name) {
  return BuildFromModel(scene, LoadModelFromMemory(SceneModel, bytes, size), name);
}

// The slot takes over picture.pixels, so the caller must not free them. They must not already be
// the slot's own pixels, because the old ones are freed before the new ones are stored.
void SetSceneTexture(Scene& scene, Picture picture, uint8_t slot) {
  TextureSlot& target = scene.textureSlots[slot];
  Picture old{target.width, target.height, target.pixels};
  FreePicture(&old);
  target = {picture.pixels, picture.width, picture.height};
}

void LoadSceneTexture(Scene& scene, const char* fileName, uint8_t slot) {
  SetSceneTexture(scene, LoadTga(fileName), slot);
}

void ReleaseScene(Scene& scene) {
  // The count is 0 when objects is null, so a refused or empty scene skips the loop. The arrays of
  // each object go first, while the object array that points to them still exists.
  for (int i = 0; i < SceneObjectCount(scene); ++i) {
    delete[] scene.objects[i].vertices;
    delete[] scene.objects[i].workVertices;
    delete[] scene.objects[i].faces;
  }
  delete[] scene.objects;
  delete[] scene.tracks;
  // Goes through all 256 slots rather than stopping at lastMaterial, because SetSceneTexture
  // accepts any slot number.
  for (TextureSlot& slot : scene.textureSlots) {
    Picture picture{slot.width, slot.height, slot.pixels};
    FreePicture(&picture);
  }
  // Clears the freed pointers along with the counts, so the scene reads as one never built and can
  // be built again.
  std::memset(static_cast<void*>(&scene), 0, sizeof scene);
}
