/*
 * Builds textured triangle meshes in double precision and converts them into objects of a 3D
 * model. The adders append vertices and faces to a Mesh, each face holding indices into the mesh's
 * shared vertex list, so several parts can be gathered in one mesh and a part can be moved after
 * it is added. AddMeshObject comes last: it checks the sizes, allocates the model's arrays and
 * copies everything over. Indices are narrowed to 16 bits while building, so a mesh must stay
 * small enough for them.
 */
#include "mesh.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "formats/model_build.h"
#include "scene/scene.h"

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// A zero vector comes back unchanged, which avoids a division by zero; callers can't count on
// length 1 then.
Vec3 Normalized(Vec3 a) {
  const double length = Length(a);
  return length > 0 ? a * (1.0 / length) : a;
}
// Turns about the vertical axis, angle in radians: a quarter turn takes +z to +x and +x to -z.
Vec3 TurnY(Vec3 a, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {a.x * c + a.z * s, a.y, -a.x * s + a.z * c};
}

namespace {
// Compares exactly, without a tolerance: a surface function must return the very same point along
// a pole for its triangles to be dropped.
bool SamePlace(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

// Triangles whose corners meet (at a pole or a tip) cover nothing and are left out.
void AddTriangle(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c, int material) {
  const Vec3 pa = mesh.vertices[a].position, pb = mesh.vertices[b].position, pc = mesh.vertices[c].position;
  if (SamePlace(pa, pb) || SamePlace(pb, pc) || SamePlace(pa, pc)) return;
  mesh.faces.push_back({a, b, c, material});
}

// Lays a grid of (columns + 1) x (rows + 1) vertices over s and t from 0 to 1; both counts must be
// at least 1. A surface that closes on itself still gets separate vertices at s = 0 and s = 1, so
// the texture can run on to uRepeat without jumping back.
void AddSurface(Mesh& mesh, int material, int columns, int rows, const std::function<Vec3(double, double)>& at,
                double uRepeat, double vRepeat) {
  const size_t first = mesh.vertices.size();
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      const double s = static_cast<double>(c) / columns, t = static_cast<double>(r) / rows;
      mesh.vertices.push_back({at(s, t), s * uRepeat, t * vRepeat});
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Vertices lie row by row: with 8 columns, column 3 of row 2 is first + 2 * 9 + 3 = first +
      // 21.
      const auto index = [&](int cc, int rr) { return static_cast<uint16_t>(first + rr * (columns + 1) + cc); };
      // Both triangles of a cell share the diagonal and the same winding. Where the top row
      // shrinks to a pole this one is dropped and the next remains; at a bottom pole it is the
      // other way round.
      AddTriangle(mesh, index(c, r), index(c + 1, r), index(c + 1, r + 1), material);
      AddTriangle(mesh, index(c, r), index(c + 1, r + 1), index(c, r + 1), material);
    }
  }
}

// The corners go round the edge: a has texture position (0, 0), u grows towards b and v towards d.
// Both faces are added without AddTriangle's test for meeting corners.
void AddQuad(Mesh& mesh, int material, Vec3 a, Vec3 b, Vec3 c, Vec3 d, double uRepeat, double vRepeat) {
  const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
  mesh.vertices.push_back({a, 0, 0});
  mesh.vertices.push_back({b, uRepeat, 0});
  mesh.vertices.push_back({c, uRepeat, vRepeat});
  mesh.vertices.push_back({d, 0, vRepeat});
  mesh.faces.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2), material});
  mesh.faces.push_back({first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3), material});
}

// half holds half the size along each axis, and x and y must not be zero, as they are divisors
// below. Each side has four vertices of its own, 24 in all, because the sides need different
// texture positions at a shared corner. A negative frontMaterial means the front looks like the
// rest; otherwise its texture is shown there once.
void AddBox(Mesh& mesh, int material, Vec3 centre, Vec3 half, double yaw, double repeat, int frontMaterial) {
  const auto corner = [&](double sx, double sy, double sz) {
    return centre + TurnY(Vec3{sx * half.x, sy * half.y, sz * half.z}, yaw);
  };
  const double ur = repeat, vr = repeat;
  // Front (+z) and back, right and left, top and bottom; each seen upright from
  // outside. Seen from the front, +x lies to the left, so u runs from +x to -x there.
  AddQuad(mesh, frontMaterial >= 0 ? frontMaterial : material, corner(1, 1, 1), corner(-1, 1, 1), corner(-1, -1, 1),
          corner(1, -1, 1), frontMaterial >= 0 ? 1 : ur, frontMaterial >= 0 ? 1 : vr);
  AddQuad(mesh, material, corner(1, 1, -1), corner(-1, 1, -1), corner(-1, -1, -1), corner(1, -1, -1), ur, vr);
  // Scales the repeat by depth over width, so the texture is as dense as on the back: with half
  // (2, 1, 1) and repeat 4, the back has 4 repeats over a width of 4 and this side 2 over a depth
  // of 2.
  AddQuad(mesh, material, corner(1, 1, 1), corner(1, 1, -1), corner(1, -1, -1), corner(1, -1, 1), ur * half.z / half.x,
          vr);
  AddQuad(mesh, material, corner(-1, 1, -1), corner(-1, 1, 1), corner(-1, -1, 1), corner(-1, -1, -1),
          ur * half.z / half.x, vr);
  AddQuad(mesh, material, corner(-1, 1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(-1, 1, 1), ur,
          vr * half.z / half.y);
  AddQuad(mesh, material, corner(-1, -1, 1), corner(1, -1, 1), corner(1, -1, -1), corner(-1, -1, -1), ur,
          vr * half.z / half.y);
}

// Moves one part when from is the vertex count noted before that part was added. Faces and texture
// positions stay as they are, and triangles that the move collapses are not removed.
void MoveVertices(Mesh& mesh, size_t from, const std::function<Vec3(Vec3)>& move) {
  for (size_t i = from; i < mesh.vertices.size(); ++i) mesh.vertices[i].position = move(mesh.vertices[i].position);
}

ModelObject* AddMeshObject(Model* model, const char* name, const Mesh& mesh, const std::vector<std::string>& names) {
  // Must come before the casts to uint16_t below, which would silently wrap a larger count. A mesh
  // without vertices is refused too.
  if (mesh.vertices.empty() || mesh.vertices.size() > static_cast<size_t>(SceneVertexCapacity) ||
      mesh.faces.size() > 32768) {
    std::fprintf(stderr, "make-content: the object \"%s\" has %zu vertices and %zu faces, beyond what a scene holds\n",
                 name, mesh.vertices.size(), mesh.faces.size());
    std::exit(1);
  }
  ModelObject* object = AddModelObject(model, name);
  const uint16_t vertexCount = static_cast<uint16_t>(mesh.vertices.size());
  const uint16_t faceCount = static_cast<uint16_t>(mesh.faces.size());
  if (object == nullptr || !ReplaceModelArray(model, object->vertices, object->vertexCount, vertexCount) ||
      !ReplaceModelArray(model, object->faces, object->faceCount, faceCount)) {
    std::fputs("make-content: out of memory\n", stderr);
    std::exit(2);
  }
  for (uint16_t i = 0; i < vertexCount; ++i) {
    const MeshVertex& v = mesh.vertices[i];
    // Positions become floats only here, so points told apart while building may coincide in the
    // object.
    object->vertices[i] = {static_cast<float>(v.position.x), static_cast<float>(v.position.y),
                           static_cast<float>(v.position.z), static_cast<float>(v.u), static_cast<float>(v.v)};
  }
  for (uint16_t i = 0; i < faceCount; ++i) {
    const MeshFace& f = mesh.faces[i];
    ModelFace& face = object->faces[i];
    face.a = f.a;
    face.b = f.b;
    face.c = f.c;
    // All three edges are marked visible, including the diagonals that split quads and grid cells.
    face.abVisible = face.bcVisible = face.caVisible = true;
    // A face's material is an index into names; at() throws for an index outside the list, and a
    // negative one turns into a huge index and throws as well.
    SetModelName(face.materialName, names.at(static_cast<size_t>(f.material)).c_str());
  }
  // The local coordinate system is the scene's own: identity axes at the origin.
  for (int row = 0; row < 3; ++row) object->meshMatrix[row][row] = 1.0f;
  object->visible = true;
  return object;
}
