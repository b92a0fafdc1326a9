/*
 * Builds solids by giving AddSurface a function from (s, t) to a point, where s runs over the
 * columns and t over the rows. Camera moves work in a similar way: SampleCamera takes functions of
 * the frame and turns them into lists of keys.
 */
#include "scene_parts.h"

#include <cmath>

namespace {
constexpr double Pi = 3.14159265358979323846;
}

void AddSphere(Mesh& mesh, int material, Vec3 centre, double radius, int columns, int rows, double uRepeat,
               double vRepeat) {
  AddSurface(
      mesh, material, columns, rows,
      [&](double s, double t) {
        const double a = s * 2 * Pi, b = t * Pi;
        return centre + Vec3{std::sin(b) * std::cos(a), std::cos(b), std::sin(b) * std::sin(a)} * radius;
      },
      uRepeat, vRepeat);
}

void AddTorus(Mesh& mesh, int material, double major, double minor, int columns, int rows, double uRepeat,
              double vRepeat) {
  AddSurface(
      mesh, material, columns, rows,
      [&](double s, double t) {
        const double a = s * 2 * Pi, b = t * 2 * Pi;
        const double r = major + minor * std::cos(b);
        return Vec3{r * std::cos(a), minor * std::sin(b), r * std::sin(a)};
      },
      uRepeat, vRepeat);
}

void AddTube(Mesh& mesh, int material, const std::function<Vec3(double)>& curve, double radius, int segments,
             int sides, double uRepeat, double vRepeat) {
  AddSurface(
      mesh, material, segments, sides,
      [&](double s, double t) {
        // The tangent is a central difference, so curve is also called just outside [0, 1], at
        // -0.0001 and 1.0001, and must give sensible points there.
        const double e = 1e-4;
        const Vec3 p = curve(s);
        const Vec3 tangent = Normalized(curve(s + e) - curve(s - e));
        Vec3 normal = Cross(tangent, Vec3{0, 1, 0});
        // A nearly vertical tangent is almost parallel to y and leaves a cross product too short
        // to normalize, so x takes over. The frame depends on the tangent alone, so a smoothly
        // closed curve meets itself without a twist.
        if (Length(normal) < 1e-3) normal = Cross(tangent, Vec3{1, 0, 0});
        normal = Normalized(normal);
        const Vec3 binormal = Cross(tangent, normal);
        const double a = t * 2 * Pi;
        return p + (normal * std::cos(a) + binormal * std::sin(a)) * radius;
      },
      uRepeat, vRepeat);
}

void AddCone(Mesh& mesh, int material, Vec3 base, Vec3 tip, double radius, int sides, double vRepeat) {
  const Vec3 axis = Normalized(tip - base);
  Vec3 side = Cross(axis, Vec3{0, 0, 1});
  if (Length(side) < 1e-3) side = Cross(axis, Vec3{1, 0, 0});
  side = Normalized(side);
  const Vec3 other = Cross(axis, side);
  AddSurface(
      mesh, material, sides, 1,
      [&](double s, double t) {
        const double a = s * 2 * Pi;
        const Vec3 rim = base + (side * std::cos(a) + other * std::sin(a)) * radius;
        // At t = 1 the whole row lands on tip, and as the sides are straight one row of cells is
        // enough. No disc covers the base.
        return rim + (tip - rim) * t;
      },
      1, vRepeat);
}

CameraPath SampleCamera(int first, int last, int step, const std::function<Vec3(double)>& eye,
                        const std::function<Vec3(double)>& target, const std::function<double(double)>& fov,
                        const std::function<double(double)>& roll) {
  CameraPath path;
  path.eye = SamplePath(first, last, step, eye);
  path.target = SamplePath(first, last, step, target);
  // Taking the frames from the eye keys keeps fov and roll in step with the eye, key for key.
  for (const PointKey& key : path.eye) {
    path.fieldOfView.push_back({key.frame, fov(key.frame)});
    path.roll.push_back({key.frame, roll(key.frame)});
  }
  return path;
}

std::vector<PointKey> StillAt(Vec3 value) { return {{0, value}}; }
