/*
 * Turns lists of keys into the keyframer tracks and camera records of a Model. SteadyTurn and
 * SamplePath make such lists from a rule; AddObjectTrack and AddCamera copy them into the model,
 * narrowing frames to 16 bits and values to float; FinishScene sets the frame range and closes the
 * model after the last node. A channel with too few or too many keys ends the program with status
 * 1, a failed allocation with status 2, so the returned track pointers are not null.
 */
#include "tracks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "formats/model_build.h"
#include "scene/scene.h"

namespace {

[[noreturn]] void OutOfMemory() {
  std::fputs("make-content: out of memory\n", stderr);
  std::exit(2);
}

// Must run before the count is cast to uint16_t for the array, and it keeps a channel from being
// empty.
void CheckKeyCount(const char* name, size_t count) {
  // Sampling frames 0 to 100 every 2 frames gives exactly 51 keys; a longer range needs a larger
  // step.
  if (count == 0 || count > 51) {
    std::fprintf(stderr, "make-content: the node \"%s\" has %zu keys in a channel; 1 to 51 are held\n", name, count);
    std::exit(1);
  }
}

uint16_t NextNodeNumber(const Model* model) { return model->trackCount; }

ModelTrack* NewTrack(Model* model, uint8_t kind, const char* name, uint16_t parent) {
  // Read before the track is added, so the first node of an empty model gets number 0.
  const uint16_t number = NextNodeNumber(model);
  ModelTrack* track = AddModelTrack(model, kind, name);
  if (track == nullptr) OutOfMemory();
  track->nodeNumber = number;
  track->parent = parent;
  return track;
}

void Store(float (&out)[3], Vec3 v) {
  out[0] = static_cast<float>(v.x);
  out[1] = static_cast<float>(v.y);
  out[2] = static_cast<float>(v.z);
}

// keys refers to the track's own pointer, so the loop fills the array that ReplaceModelArray has
// just put there.
void SetVectorKeys(Model* model, const char* name, ModelVectorKey*& keys, uint16_t& count,
                   const std::vector<PointKey>& values) {
  CheckKeyCount(name, values.size());
  if (!ReplaceModelArray(model, keys, count, static_cast<uint16_t>(values.size()))) OutOfMemory();
  for (size_t i = 0; i < values.size(); ++i) {
    keys[i].frame = static_cast<uint16_t>(values[i].frame);
    Store(keys[i].value, values[i].value);
  }
}

void SetScalarKeys(Model* model, const char* name, ModelScalarKey*& keys, uint16_t& count,
                   const std::vector<ScalarKey>& values) {
  CheckKeyCount(name, values.size());
  if (!ReplaceModelArray(model, keys, count, static_cast<uint16_t>(values.size()))) OutOfMemory();
  for (size_t i = 0; i < values.size(); ++i) {
    keys[i].frame = static_cast<uint16_t>(values[i].frame);
    keys[i].value = static_cast<float>(values[i].value);
  }
}

}  // namespace

ModelTrack* AddObjectTrack(Model* model, const char* name, const std::vector<PointKey>& positions,
                           const std::vector<TurnKey>& turns, const std::vector<PointKey>& scales, uint16_t parent) {
  ModelTrack* track = NewTrack(model, TrackKindObject, name, parent);
  SetVectorKeys(model, name, track->positionKeys, track->positionKeyCount, positions);
  SetVectorKeys(model, name, track->scaleKeys, track->scaleKeyCount, scales);
  CheckKeyCount(name, turns.size());
  if (!ReplaceModelArray(model, track->rotationKeys, track->rotationKeyCount, static_cast<uint16_t>(turns.size()))) {
    OutOfMemory();
  }
  for (size_t i = 0; i < turns.size(); ++i) {
    ModelRotationKey& key = track->rotationKeys[i];
    key.frame = static_cast<uint16_t>(turns[i].frame);
    key.angle = static_cast<float>(turns[i].angle);
    // The axis is stored at length 1, so callers may give one of another length.
    Store(key.axis, Normalized(turns[i].axis));
  }
  return track;
}

ModelTrack* AddStillTrack(Model* model, const char* name) {
  // Each channel needs at least one key, so stillness is one key at frame 0. The turn of angle 0
  // still names an axis, because the axis gets normalized.
  return AddObjectTrack(model, name, {{0, {0, 0, 0}}}, {{0, 0, {0, 1, 0}}}, {{0, {1, 1, 1}}});
}

// From 0 to 10 in steps of 4 at 0.1 a frame the keys are 0: startAngle, 4: 0.4, 8: 0.4 and 10:
// 0.2. The step must be above 0 or the loop does not end; when last is not after first, only the
// first key is made.
std::vector<TurnKey> SteadyTurn(int first, int last, int step, Vec3 axis, double perFrame, double startAngle) {
  std::vector<TurnKey> keys;
  keys.push_back({first, startAngle, axis});
  int previous = first;
  // The test is on previous, not frame, so a step that overshoots last still writes a shortened
  // final key.
  for (int frame = first + step; previous < last; frame += step) {
    if (frame > last) frame = last;
    keys.push_back({frame, perFrame * (frame - previous), axis});
    previous = frame;
  }
  return keys;
}

// Picks the same frames as SteadyTurn does for the same range and step, so positions and turns can
// be keyed side by side.
std::vector<PointKey> SamplePath(int first, int last, int step, const std::function<Vec3(double)>& at) {
  std::vector<PointKey> keys;
  int frame = first;
  for (;;) {
    keys.push_back({frame, at(frame)});
    if (frame >= last) break;
    frame = frame + step > last ? last : frame + step;
  }
  return keys;
}

// All four lists of the path must hold a key, since the still camera record is filled from their
// first ones before the channels are counted.
void AddCamera(Model* model, const char* name, const CameraPath& path) {
  ModelCamera* camera = AddModelCamera(model, name);
  if (camera == nullptr) OutOfMemory();
  Store(camera->position, path.eye.front().value);
  Store(camera->target, path.target.front().value);
  // The lens of a 35 mm camera with this field of view.
  const double fov = path.fieldOfView.front().value;
  // Dividing by 360 instead of 180 halves the angle while turning it into radians. A field of view
  // of 90 degrees gives tan 45 = 1 and a lens of 21.6; a narrower view gives a longer lens.
  camera->lens = static_cast<float>(21.6 / std::tan(fov * 3.14159265358979323846 / 360.0));
  camera->bank = static_cast<float>(path.roll.front().value);

  ModelTrack* eye = NewTrack(model, TrackKindCamera, name, ModelNoParent);
  SetVectorKeys(model, name, eye->positionKeys, eye->positionKeyCount, path.eye);
  SetScalarKeys(model, name, eye->fovKeys, eye->fovKeyCount, path.fieldOfView);
  SetScalarKeys(model, name, eye->rollKeys, eye->rollKeyCount, path.roll);
  ModelTrack* target = NewTrack(model, TrackKindCameraTarget, name, ModelNoParent);
  SetVectorKeys(model, name, target->positionKeys, target->positionKeyCount, path.target);
}

void FinishScene(Model* model, int firstFrame, int lastFrame) {
  model->firstFrame = static_cast<uint16_t>(firstFrame);
  model->lastFrame = static_cast<uint16_t>(lastFrame);
  // The distance between the two frames, so 0 to 100 counts as 100, not 101.
  model->frameCount = static_cast<uint16_t>(lastFrame - firstFrame);
  if (!FinishModel(model)) OutOfMemory();
}
