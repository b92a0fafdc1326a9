/*
 * Builds the show's 3D scenes as models, one maker function for each scene. A maker adds its
 * materials, fills meshes whose faces carry material numbers, adds them as named objects, then
 * gives the objects position, turn and scale tracks by those same names, adds the cameras and ends
 * with FinishScene. Material, object and camera order matters, because other code refers to them
 * by number. The caller receives the finished model.
 */
#include "scenes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "content.h"
#include "formats/model_build.h"
#include "scene_parts.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// Ends the program with code 2 when no model can be made, so the makers use the result without a
// null check.
Model* NewSceneModel() {
  Model* model = NewModel();
  if (model == nullptr) {
    std::fputs("make-content: out of memory\n", stderr);
    std::exit(2);
  }
  return model;
}

// A sine between -1 and 1 that repeats every period frames; phase is in radians. Wave(16, 64) is a
// quarter of the way through and gives 1.
double Wave(double frame, double period, double phase = 0) { return std::sin(frame * 2 * Pi / period + phase); }

}  // namespace

void AddMaterials(Model* model, const std::vector<SceneMaterial>& materials) {
  for (const SceneMaterial& m : materials) {
    ModelMaterial* material = AddModelMaterial(model, m.name);
    if (material == nullptr) {
      std::fputs("make-content: out of memory\n", stderr);
      std::exit(2);
    }
    SetModelName(material->textureFile, m.textureFile);
    material->texturePercent = 100;
    material->ambient[0] = material->ambient[1] = material->ambient[2] = 255;
  }
}

// Keeps the order of materials, so the material number given to a mesh picks the same entry here:
// in the sphere scene 0 is "globe" and 1 is "moons".
std::vector<std::string> MaterialNames(const std::vector<SceneMaterial>& materials) {
  std::vector<std::string> names;
  for (const SceneMaterial& m : materials) names.push_back(m.name);
  return names;
}

Model* MakeSpin1Scene() {
  // A gem turning inside a tilted ring, small over the warped grid.
  const std::vector<SceneMaterial> materials = {{"chrome", TextureFileName(ModelSpin1, 0)}};
  const std::vector<std::string> names = MaterialNames(materials);
  Model* model = NewSceneModel();
  AddMaterials(model, materials);
  const int Last = Models[ModelSpin1].lastFrame;  // the frames the show draws

  Mesh ring;
  AddTorus(ring, 0, 17, 2.6, 36, 10, 6, 1);
  AddMeshObject(model, "ring", ring, names);
  Mesh gem;
  // A cut stone: crown, girdle, pavilion.
  AddSurface(
      gem, 0, 12, 3,
      [](double s, double t) {
        static const double Radius[4] = {4.5, 9.0, 9.0, 0.0};
        static const double Height[4] = {6.0, 2.0, 0.5, -11.0};
        // With three rows t is 0, 1/3, 2/3 or 1. Adding 0.5 rounds to the nearest row, so a
        // product just under 2 does not fall back to row 1. The row count must stay 3 to match the
        // four-entry tables.
        const int row = static_cast<int>(t * 3 + 0.5);
        const double a = s * 2 * Pi;
        return Vec3{Radius[row] * std::cos(a), Height[row], Radius[row] * std::sin(a)};
      },
      3, 1);
  AddMeshObject(model, "gem", gem, names);

  AddObjectTrack(model, "ring", StillAt({0, 0, 0}), SteadyTurn(0, Last, 8, {1, 0.2, 0.35}, 2 * Pi / 96, 0.6),
                 StillAt({1, 1, 1}));
  AddObjectTrack(model, "gem", SamplePath(0, Last, 8, [](double f) { return Vec3{0, 2.5 * Wave(f, 64), 0}; }),
                 SteadyTurn(0, Last, 8, {0, 1, 0.15}, -2 * Pi / 64), StillAt({1, 1, 1}));
  // The sway and roll repeat every 192 frames and the height every 96, so at frame 192 the camera
  // would be back where it was at frame 0.
  AddCamera(model, "spin1_view",
            SampleCamera(
                0, Last, 8, [](double f) { return Vec3{18 * Wave(f, 192), 8 + 5 * Wave(f, 96), -62}; },
                [](double) { return Vec3{0, 0, 0}; }, [](double) { return 44.0; },
                [](double f) { return 8 * Wave(f, 192, 1.0); }));
  FinishScene(model, 0, Last);
  return model;
}

Model* MakeSpin2Scene() {
  // A star of twenty spikes with a thin halo, over the polar pattern.
  const std::vector<SceneMaterial> materials = {{"copper", TextureFileName(ModelSpin2, 0)}};
  const std::vector<std::string> names = MaterialNames(materials);
  Model* model = NewSceneModel();
  AddMaterials(model, materials);
  const int Last = Models[ModelSpin2].lastFrame;  // the frames the show draws

  // The icosahedron's twelve corners and twenty faces; every face rises to a spike.
  const double g = (1 + std::sqrt(5.0)) / 2;
  // These corners lie about 1.9 from the centre, not 1, which is why they are normalized before
  // being scaled to inner.
  const Vec3 corners[12] = {{-1, g, 0}, {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                            {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
  // Each row indexes corners, counter-clockwise as seen from outside. The spike sides built below
  // inherit that direction, so a row with two entries swapped would turn its three sides inside
  // out.
  static const int Faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                   {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                   {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  Mesh star;
  const double inner = 8.0, spike = 17.0;
  for (const auto& face : Faces) {
    Vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = Normalized(corners[face[k]]) * inner;
    // The sum of the three corners points out through the middle of the face, so the tip stands 17
    // from the centre while the corners sit at 8.
    const Vec3 tip = Normalized(p[0] + p[1] + p[2]) * spike;
    for (int k = 0; k < 3; ++k) {
      // Read before the three pushes, so it is the index of this triangle's first vertex. Sides
      // share no vertices, as each needs its own texture coordinates; the total of 20 * 3 * 3 =
      // 180 fits easily in 16 bits.
      const uint16_t first = static_cast<uint16_t>(star.vertices.size());
      star.vertices.push_back({p[k], 0, 1});
      star.vertices.push_back({p[(k + 1) % 3], 1, 1});
      star.vertices.push_back({tip, 0.5, 0});
      star.faces.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2), 0});
    }
  }
  AddMeshObject(model, "star", star, names);
  Mesh halo;
  AddTorus(halo, 0, 24, 0.9, 48, 4, 8, 1);
  AddMeshObject(model, "halo", halo, names);

  // The star breathes on the beat: a little larger every 32 frames.
  std::vector<PointKey> beat;
  for (int f = 0; f <= Last; f += 16) {
    // Even steps are large and odd ones small: 1.12 at frames 0, 32 and 64, 0.96 at 16 and 48.
    const double s = (f / 16) % 2 == 0 ? 1.12 : 0.96;
    beat.push_back({f, {s, s, s}});
  }
  // Closes the track at normal size. With Last at 319 the loop stops at 304, so the keys stay in
  // rising order; a Last divisible by 16 would put two keys on the same frame.
  beat.push_back({Last, {1, 1, 1}});
  AddObjectTrack(model, "star", StillAt({0, 0, 0}), SteadyTurn(0, Last, 8, {0.3, 1, 0.2}, 2 * Pi / 120), beat);
  AddObjectTrack(model, "halo", StillAt({0, 0, 0}), SteadyTurn(0, Last, 8, {1, 0.1, 0}, -2 * Pi / 80, 0.4),
                 StillAt({1, 1, 1}));
  AddCamera(model, "spin2_view",
            SampleCamera(
                0, Last, 8,
                [](double f) {
                  // Swings the eye up to 0.7 radians, about 40 degrees, to either side of the -z
                  // axis at a constant 70 units from the y axis.
                  const double a = 0.7 * Wave(f, 320);
                  return Vec3{70 * std::sin(a), 14 * Wave(f, 160), -70 * std::cos(a)};
                },
                [](double) { return Vec3{0, 0, 0}; }, [](double f) { return 46 + 4 * Wave(f, 320); },
                [](double f) { return 12 * Wave(f, 320, 0.5); }));
  FinishScene(model, 0, Last);
  return model;
}

Model* MakeSphereScene() {
  // Object 0: three moons on one orbit; object 1: the globe, which the show wobbles.
  const std::vector<SceneMaterial> materials = {{"globe", TextureFileName(ModelSphere, 0)}, {"moons", TextureFileName(ModelSphere, 1)}};
  const std::vector<std::string> names = MaterialNames(materials);
  Model* model = NewSceneModel();
  AddMaterials(model, materials);
  // Must be a compile-time constant: the camera lambdas below read Last without capturing it.
  constexpr int Last = Models[ModelSphere].lastFrame;  // the frames the show draws

  Mesh moons;
  for (int k = 0; k < 3; ++k) {
    const double a = k * 2 * Pi / 3;
    // The moons stand 120 degrees apart at heights -10, 0 and 10, with radii 5.5, 6.5 and 7.5. The
    // innermost reach, 58 - 7.5 = 50.5, stays well outside the globe's radius of about 36.5.
    AddSphere(moons, 1, Vec3{58 * std::cos(a), 10.0 * (k - 1), 58 * std::sin(a)}, 5.5 + k, 12, 8);
  }
  // Added before the globe, which makes the moons object 0 and the globe object 1. Swapping the
  // two calls would make the wobble act on the moons.
  AddMeshObject(model, "moons", moons, names);

  // The wobble lifts each vertex by 4 sin(4 y + phase): rings spaced a little
  // over a half turn of that wave apart move as one smooth wave along the globe
  // and never cross.
  const double spacing = (2 * Pi + 0.35) / 4;
  // Neighbouring rings differ in phase by 4 * spacing = 2 pi + 0.35, which acts like 0.35. Their
  // lifts then differ by at most 8 sin(0.175), about 1.39, less than the spacing of about 1.66.
  // The radius follows from the ring count, so more rings make a larger globe, not a denser one.
  const int rings = 44;
  const double radius = spacing * rings / 2;
  Mesh globe;
  AddSurface(
      globe, 0, 20, rings,
      [&](double s, double t) {
        // Rows are even in height, not in angle as in AddSphere, because the wobble depends on y
        // and needs the rings exactly spacing apart.
        const double y = radius - t * 2 * radius;
        // The clamp keeps rounding near the poles from passing a negative number to sqrt, which
        // would give NaN.
        const double r = std::sqrt(std::fmax(0.0, radius * radius - y * y));
        const double a = s * 2 * Pi;
        return Vec3{r * std::cos(a), y, r * std::sin(a)};
      },
      2, 1);
  AddMeshObject(model, "globe", globe, names);

  AddObjectTrack(model, "moons", StillAt({0, 0, 0}), SteadyTurn(0, Last, 8, {0.1, 1, 0}, 2 * Pi / 150),
                 StillAt({1, 1, 1}));
  AddObjectTrack(model, "globe", StillAt({0, 0, 0}), SteadyTurn(0, Last, 8, {0.25, 1, 0}, -2 * Pi / 220, 0.3),
                 StillAt({1, 1, 1}));
  AddCamera(model, "sphere_view",
            SampleCamera(
                0, Last, 8,
                [](double f) {
                  const double a = -0.5 + f / Last;
                  return Vec3{150 * std::sin(a), 30 - 20 * f / Last, -150 * std::cos(a)};
                },
                [](double) { return Vec3{0, 0, 0}; }, [](double f) { return 48 - 4 * f / Last; },
                [](double f) { return -6 + 12 * f / Last; }));
  FinishScene(model, 0, Last);
  return model;
}

Model* MakeParticleScene() {
  // A curved wall round the origin and a crown of crystal spikes around it;
  // the glow points swirl within 20 units of the origin, where the camera looks.
  const std::vector<SceneMaterial> materials = {{"wall", TextureFileName(ModelParticle, 0)},
                                                        {"spike", TextureFileName(ModelParticle, 1)}};
  const std::vector<std::string> names = MaterialNames(materials);
  Model* model = NewSceneModel();
  AddMaterials(model, materials);
  const int Last = Models[ModelParticle].lastFrame;  // the frames the show draws

  Mesh wall;
  // 240 degrees round the far side and tall: the orbiting camera never sees past its
  // ends or over its top, and the open side, where the camera flies, stays open.
  AddSurface(
      wall, 0, 26, 8,
      [](double s, double t) {
        const double a = (s - 0.5) * 4.2;
        // The height falls from 115 to -35, the level at which the floor lies and the spikes
        // stand.
        return Vec3{78 * std::sin(a), 115 - t * 150, 78 * std::cos(a)};
      },
      9, 3);
  // The floor in front of the wall.
  AddSurface(
      wall, 0, 8, 4,
      [](double s, double t) { return Vec3{(s - 0.5) * 170, -35, 80 - t * 170}; }, 6, 6);
  AddMeshObject(model, "wall", wall, names);

  Mesh spikes;
  for (int k = 0; k < 22; ++k) {
    // The angle, distance and height vary by remainders rather than random numbers, so every run
    // builds the same crown. For k = 1 the distance is 34 + 8 * 2 / 4 = 38 and the height 18 + 22
    // * 5 / 6, about 36.3.
    const double a = k * 2 * Pi / 22 + 0.13 * (k % 3);
    const double r = 34 + 8 * ((k * 7) % 5) / 4.0;
    const double h = 18 + 22 * ((k * 5) % 7) / 6.0;
    const Vec3 base{r * std::cos(a), -35, r * std::sin(a)};
    // The tip lies 10 units further out than the base, so each spike leans away from the origin.
    // The furthest tip is at 52, inside the wall's 78.
    const Vec3 tip{(r + 10) * std::cos(a), -35 + h, (r + 10) * std::sin(a)};
    AddCone(spikes, 1, base, tip, 3.5 + (k % 3), 5, 1);
  }
  AddMeshObject(model, "spikes", spikes, names);

  AddStillTrack(model, "wall");
  AddObjectTrack(model, "spikes", StillAt({0, 0, 0}), SteadyTurn(0, Last, 8, {0, 1, 0}, 2 * Pi / 640),
                 SamplePath(0, Last, 16, [](double f) {
                   // Keys 16 frames apart hit the wave of 64 at its middle and both extremes: 1,
                   // 1.06, 1, 0.94.
                   const double s = 1 + 0.06 * Wave(f, 64);
                   return Vec3{1, s, 1};
                 }));
  AddCamera(model, "particle_view",
            SampleCamera(
                0, Last, 8,
                [](double f) {
                  // The phase makes the wave start at -1 and reach 1 at frame 320, so the eye
                  // makes one sweep from -0.55 to 0.75, slow at both ends. The wall's opening
                  // reaches about 1.04 to either side, so the eye, at 82, stays within it.
                  const double a = 0.65 * Wave(f, 640, -Pi / 2) + 0.1;
                  return Vec3{-82 * std::sin(a), 8 + 12 * Wave(f, 213), -82 * std::cos(a)};
                },
                [](double) { return Vec3{0, 0, 0}; }, [](double f) { return 52 + 6 * Wave(f, 320); },
                [](double f) { return 5 * Wave(f, 160); }));
  FinishScene(model, 0, Last);
  return model;
}

Model* MakeCapsuleScene() {
  // A capsule on end, a knot winding around it; two cameras of 64 frames.
  const std::vector<SceneMaterial> materials = {{"cylinder", TextureFileName(ModelCapsule, 0)},
                                                        {"knot", TextureFileName(ModelCapsule, 1)}};
  const std::vector<std::string> names = MaterialNames(materials);
  Model* model = NewSceneModel();
  AddMaterials(model, materials);
  constexpr int Last = Models[ModelCapsule].lastFrame;  // the frames the show draws

  Mesh capsule;
  AddSurface(
      capsule, 0, 24, 16,
      [](double s, double t) {
        // Half a sphere, the body, half a sphere: the rows share out the profile.
        const double r = 10, body = 26;
        double y, radius;
        // With 16 rows each cap gets four and the body eight, and the joints at 0.25 and 0.75 fall
        // exactly on a row. Both formulas agree there: at 0.25 each gives y = 26 and radius 10.
        if (t < 0.25) {
          const double b = t / 0.25 * Pi / 2;
          y = body + r * std::cos(b);
          radius = r * std::sin(b);
        } else if (t <= 0.75) {
          y = body - (t - 0.25) / 0.5 * 2 * body;
          radius = r;
        } else {
          const double b = (t - 0.75) / 0.25 * Pi / 2;
          y = -body - r * std::sin(b);
          radius = r * std::cos(b);
        }
        const double a = s * 2 * Pi;
        return Vec3{radius * std::cos(a), y, radius * std::sin(a)};
      },
      2, 3);
  AddMeshObject(model, "capsule", capsule, names);

  Mesh knot;
  AddTube(
      knot, 1,
      [](double s) {
        // One pass circles the y axis twice while rising and falling five times, and ends where it
        // began, so the tube closes. The curve comes no nearer the axis than 14; less the tube's
        // 2.4 that leaves 11.6, clear of the capsule's radius of 10.
        const double p = 2, q = 5, a = s * 2 * Pi;
        const double r = 19 + 5 * std::cos(q * a);
        return Vec3{r * std::cos(p * a), 26 * std::sin(q * a), r * std::sin(p * a)};
      },
      2.4, 110, 8, 16, 1);
  AddMeshObject(model, "knot", knot, names);

  AddObjectTrack(model, "capsule", StillAt({0, 0, 0}), SteadyTurn(0, Last, 8, {0, 1, 0}, 2 * Pi / 64),
                 StillAt({1, 1, 1}));
  AddObjectTrack(model, "knot", StillAt({0, 0, 0}), SteadyTurn(0, Last, 8, {0, 1, 0}, -2 * Pi / 96),
                 SamplePath(0, Last, 8, [](double f) {
                   // Only x and z swell. Even at the smallest scale, 0.92, the knot's inner edge
                   // is at about 10.7 and still clears the capsule.
                   const double s = 1 + 0.08 * Wave(f, 32);
                   return Vec3{s, 1, s};
                 }));
  // Camera 0 glides in from the side; camera 1 looks up from below, turning.
  AddCamera(model, "capsule_side",
            SampleCamera(
                0, Last, 4, [](double f) { return Vec3{-40 + 40 * f / Last, 18 - 10 * f / Last, -120 + 30 * f / Last}; },
                [](double) { return Vec3{0, 0, 0}; }, [](double f) { return 46 - 6 * f / Last; },
                [](double f) { return -6 + 10 * f / Last; }));
  // Added second, which makes it camera 1.
  AddCamera(model, "capsule_below",
            SampleCamera(
                0, Last, 4,
                [](double f) {
                  // Runs from 0.8 to 2.0 radians, carrying the eye from the -z side past the x
                  // axis to the +z side, with y fixed at -60.
                  const double a = 0.8 + f / Last * 1.2;
                  return Vec3{80 * std::sin(a), -60, -80 * std::cos(a)};
                },
                [](double) { return Vec3{0, 6, 0}; }, [](double) { return 50.0; },
                [](double f) { return 20 - 40 * f / Last; }));
  FinishScene(model, 0, Last);
  return model;
}
