#pragma once
// Keyframer nodes for the scenes: object tracks with position, rotation and scale
// keys, and cameras with their position node (position, field-of-view and roll
// keys) and target node. Node numbers are given in order of creation.
#include <vector>

#include "formats/model.h"
#include "mesh.h"

struct PointKey {
  int frame;
  Vec3 value;
};
struct TurnKey {
  int frame;
  double angle;  // radians, relative to the key before (absolute for the first)
  Vec3 axis;
};
struct ScalarKey {
  int frame;
  double value;  // degrees
};

// Where a camera is and what it looks at, frame by frame, sampled into keys.
struct CameraPath {
  std::vector<PointKey> eye;
  std::vector<PointKey> target;
  std::vector<ScalarKey> fieldOfView;  // degrees; projection = 10000 / fov pixels per unit depth
  std::vector<ScalarKey> roll;         // degrees
};

// An object node named like the object; parent is an object index or ModelNoParent.
ModelTrack* AddObjectTrack(Model* model, const char* name, const std::vector<PointKey>& positions,
                           const std::vector<TurnKey>& turns, const std::vector<PointKey>& scales,
                           uint16_t parent = ModelNoParent);
// A still node: position 0, no turn, scale 1.
ModelTrack* AddStillTrack(Model* model, const char* name);
// Keys every `step` frames from first to last (last included) of a steady turn
// about axis at turnsPerFrame radians a frame, starting at startAngle.
std::vector<TurnKey> SteadyTurn(int first, int last, int step, Vec3 axis, double perFrame, double startAngle = 0);

// The camera record and both of its nodes.
void AddCamera(Model* model, const char* name, const CameraPath& path);

// Samples a function of the frame into keys every step frames from first to last (last included).
std::vector<PointKey> SamplePath(int first, int last, int step, const std::function<Vec3(double frame)>& at);

// Ends the model: frame range, arrays and links. Ends the program when out of memory.
void FinishScene(Model* model, int firstFrame, int lastFrame);
