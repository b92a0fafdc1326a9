#pragma once
// Meshes for the scenes, built from parametric surfaces, and their hand-over to
// the model records that our 3DS writer writes. Coordinates are the scene's: y up.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/model.h"

struct Vec3 {
  double x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
double Length(Vec3 a);
Vec3 Normalized(Vec3 a);
// a turned by angle (radians) about the y axis.
Vec3 TurnY(Vec3 a, double angle);

struct MeshVertex {
  Vec3 position;
  double u, v;  // in texture widths
};

struct MeshFace {
  uint16_t a, b, c;
  int material;  // index into the scene's material names
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<MeshFace> faces;
};

// Adds the triangle unless two of its corners are at the same place.
void AddTriangle(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c, int material);
// A surface over (s, t) in [0, 1] x [0, 1], sampled at columns + 1 by rows + 1
// vertices (the seams get their own vertices, so the mapping may wrap), two
// triangles per cell. u = s x uRepeat, v = t x vRepeat.
void AddSurface(Mesh& mesh, int material, int columns, int rows, const std::function<Vec3(double s, double t)>& at,
                double uRepeat = 1, double vRepeat = 1);
// A flat quad a, b, c, d (in turn) mapped over [0, uRepeat] x [0, vRepeat].
void AddQuad(Mesh& mesh, int material, Vec3 a, Vec3 b, Vec3 c, Vec3 d, double uRepeat = 1, double vRepeat = 1);
// A box of the given half sizes around centre, turned by yaw about y; each side's
// mapping covers [0, repeat] of the texture per side, with `front` (+z side) on its own material.
void AddBox(Mesh& mesh, int material, Vec3 centre, Vec3 half, double yaw = 0, double repeat = 1,
            int frontMaterial = -1);
// Moves every vertex of the mesh from index `from` on.
void MoveVertices(Mesh& mesh, size_t from, const std::function<Vec3(Vec3)>& move);

// Adds the mesh to the model as an object named name, its faces naming their
// materials from names. Ends the program if the mesh breaks what a scene holds.
ModelObject* AddMeshObject(Model* model, const char* name, const Mesh& mesh, const std::vector<std::string>& names);
