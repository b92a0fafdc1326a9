#pragma once
// Shapes and camera moves shared by the scene makers.
#include <functional>

#include "mesh.h"
#include "tracks.h"

// A sphere of the given radius around centre, columns x rows cells, mapped once around.
void AddSphere(Mesh& mesh, int material, Vec3 centre, double radius, int columns, int rows, double uRepeat = 1,
               double vRepeat = 1);
void AddTorus(Mesh& mesh, int material, double major, double minor, int columns, int rows, double uRepeat,
              double vRepeat);
// A tube of the given radius along curve(s), s in [0, 1], closed when the curve is.
void AddTube(Mesh& mesh, int material, const std::function<Vec3(double)>& curve, double radius, int segments,
             int sides, double uRepeat, double vRepeat);
// A cone standing on base with its tip at tip, sides faces around.
void AddCone(Mesh& mesh, int material, Vec3 base, Vec3 tip, double radius, int sides, double vRepeat = 1);

// A camera sampled every step frames from first to last from functions of the frame.
CameraPath SampleCamera(int first, int last, int step, const std::function<Vec3(double)>& eye,
                        const std::function<Vec3(double)>& target, const std::function<double(double)>& fov,
                        const std::function<double(double)>& roll);
// Constant keys over a range (a still value still gets a key).
std::vector<PointKey> StillAt(Vec3 value);
