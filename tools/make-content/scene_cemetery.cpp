// The cemetery: grass, a cobbled path winding through headstones, wooden
// crosses, marble obelisks and a mausoleum, banners at the path, and sixteen
// greeting stones along it. Cameras 0 and 1 look over it; cameras 2 to 17 are
// one journey along the path, a stone each, 64 frames a camera.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/show_table.h"
#include "content.h"
#include "formats/model_build.h"
#include "scene_parts.h"
#include "scenes.h"

const char* const GreetingNames[16] = {"SDL",    "libopenmpt", "zlib",   "FreeType",    "GCC",    "CMake",
                                       "Ninja",  "Debian",     "Linux",  "GoogleTest",  "libpng", "FFmpeg",
                                       "ImageMagick", "assimp", "lib3ds", "DejaVu"};

namespace {

constexpr double Pi = 3.14159265358979323846;

// The texture slot that shows file (the stem of its entry: "grass", "_greet01"),
// as the show's table has it; `appearance` 1 finds the second slot on that file.
int CemeterySlot(const std::string& file, int appearance = 0) {
  for (int slot = 0; slot < TextureSlotCount(ModelCemetery); ++slot) {
    const DatafileEntry* entry = TextureEntry(ModelCemetery, slot);
    if (entry != nullptr && EntryStem(entry->name) == file && appearance-- == 0) return slot;
  }
  std::fprintf(stderr, "make-content: the show loads no cemetery texture \"%s\"\n", file.c_str());
  std::exit(1);
}

std::string GreetingFile(int stone) {  // stone 0..15
  char file[16];
  std::snprintf(file, sizeof file, "_greet%02d", (stone + 1) % 100);
  return file;
}

const int Grass = CemeterySlot("grass");
const int Stone = CemeterySlot("stone");
const int Marble = CemeterySlot("marble");
const int Marble2 = CemeterySlot("marble", 1);  // the same marble, paler in the light
const int Wood2 = CemeterySlot("wood2");
const int Banner = CemeterySlot("banner");
const int Stone2 = CemeterySlot("stone2");
const int Wood1 = CemeterySlot("wood1");
int GreetingSlot(int stone) { return CemeterySlot(GreetingFile(stone)); }

// One material a slot, named after its texture; names of the 3DS file stay short.
std::vector<SceneMaterial> CemeteryMaterials() {
  static std::string names[24];
  std::vector<SceneMaterial> materials(TextureSlotCount(ModelCemetery));
  for (size_t slot = 0; slot < materials.size() && slot < 24; ++slot) {
    const std::string stem = EntryStem(TextureFileName(ModelCemetery, static_cast<int>(slot)));
    names[slot] = stem[0] == '_' ? stem.substr(1) : stem;
    if (static_cast<int>(slot) == Marble2) names[slot] += "_pale";
    materials[slot] = {names[slot].c_str(), TextureFileName(ModelCemetery, static_cast<int>(slot))};
  }
  return materials;
}

// The path winds along z; x of its middle.
double PathX(double z) { return 12 * std::sin(z / 35.0) + 4 * std::sin(z / 13.0 + 1); }
constexpr double PathStart = -104, PathEnd = 104;

// Stone k stands beside the path, alternately right and left.
double StoneZ(int k) { return -84 + k * 10.8; }
int StoneSide(int k) { return k % 2 == 0 ? 1 : -1; }
Vec3 StoneCentre(int k) {
  const double z = StoneZ(k);
  return {PathX(z) + StoneSide(k) * 8.5, 4.2, z};
}
// Turned to face the path and a little towards those who come along it.
double StoneYaw(int k) { return std::atan2(-StoneSide(k) * 0.92, -0.4); }

double Hash(int a, int b) {
  uint32_t h = static_cast<uint32_t>(a) * 0x9E3779B1u ^ static_cast<uint32_t>(b) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  return h / 4294967296.0;
}

// Leans the vertices from `from` on by angle about the horizontal axis through base
// that is perpendicular to the direction yaw.
void Lean(Mesh& mesh, size_t from, Vec3 base, double yaw, double angle) {
  MoveVertices(mesh, from, [&](Vec3 p) {
    Vec3 local = TurnY(p - base, -yaw);
    const double c = std::cos(angle), s = std::sin(angle);
    local = {local.x, local.y * c - local.z * s, local.y * s + local.z * c};
    return base + TurnY(local, yaw);
  });
}

// Is (x, z) clear of the path and the stones beside it?
bool AwayFromPath(double x, double z, double margin) { return std::fabs(x - PathX(z)) > margin; }

void AddBanner(Model* model, const std::vector<std::string>& names, int index, Vec3 at, double yaw, int last) {
  Mesh banner;
  const double top = 17.2 + 0.4 * index;
  AddBox(banner, Wood2, {0, top / 2 + 0.2, 0}, {0.35, top / 2 + 0.2, 0.35}, 0, 1);
  AddBox(banner, Wood2, {2.6, top, 0}, {2.8, 0.25, 0.25}, 0, 1);
  AddSurface(
      banner, Banner, 4, 6,
      [&](double s, double t) {
        // Each cloth hangs a little differently.
        const double x = 0.3 + s * 4.8, length = 11.5 - 0.9 * index;
        return Vec3{x, top - 0.3 - t * length, (0.4 + 0.15 * index) * std::sin(s * Pi * 1.5 + index) * (0.3 + t)};
      },
      1, 1);
  MoveVertices(banner, 0, [&](Vec3 p) { return TurnY(p, yaw); });
  const std::string label = "banner" + std::to_string(index + 1);
  const char* name = label.c_str();
  AddMeshObject(model, name, banner, names);
  // The banner turns a little on its pole in the night wind.
  std::vector<TurnKey> sway;
  sway.push_back({0, 0.12 * (index % 2 == 0 ? 1 : -1), {0, 1, 0}});
  for (int f = 8, k = 1; f <= last; f += 8, ++k) sway.push_back({f, (k % 2 == 0 ? 0.24 : -0.24), {0, 1, 0}});
  AddObjectTrack(model, name, StillAt(at), sway, StillAt({1, 1, 1}));
}

// Every camera is keyed over the frames the show draws of it.
constexpr int Last = Models[ModelCemetery].lastFrame;

// The grass and the cobbled path winding through it.
void AddGroundAndPath(Model* model, const std::vector<std::string>& names) {
  Mesh ground;
  AddSurface(
      ground, Grass, 22, 22, [](double s, double t) { return Vec3{(s - 0.5) * 240, 0, (0.5 - t) * 240}; }, 16, 16);
  AddMeshObject(model, "ground", ground, names);

  Mesh path;
  const double pathLength = PathEnd - PathStart;
  AddSurface(
      path, Stone2, 1, 48,
      [&](double s, double t) {
        const double z = PathStart + t * pathLength;
        return Vec3{PathX(z) + (s - 0.5) * 7, 0.08, z};
      },
      1, pathLength / 7);
  AddMeshObject(model, "path", path, names);

}

// Sixteen greeting stones along the path, each on a plinth.
void AddGreetingStones(Model* model, const std::vector<std::string>& names) {
  Mesh greetings;
  for (int k = 0; k < 16; ++k) {
    AddBox(greetings, Stone, StoneCentre(k), {3.3, 4.2, 0.7}, StoneYaw(k), 0.5, GreetingSlot(k));
    // A plinth under each stone.
    const Vec3 c = StoneCentre(k);
    AddBox(greetings, Stone2, {c.x, 0.3, c.z}, {4.0, 0.3, 1.3}, StoneYaw(k), 0.5);
  }
  AddMeshObject(model, "greetings", greetings, names);

}

// Headstones in loose rows on both sides, some leaning.
void AddHeadstones(Model* model, const std::vector<std::string>& names) {
  Mesh tombs;
  int placed = 0;
  for (int row = 0; row < 9 && placed < 34; ++row) {
    for (int column = 0; column < 8 && placed < 34; ++column) {
      const double z = -90 + row * 22 + 6 * Hash(row, column);
      const double side = column < 4 ? -1 : 1;
      const double x = side * (22 + (column % 4) * 17 + 5 * Hash(column, row + 50));
      if (!AwayFromPath(x, z, 16) || Hash(row, column + 9) < 0.3) continue;
      const double yaw = (Hash(row + 3, column) - 0.5) * 0.5;
      const double h = 3 + 2.5 * Hash(row, column + 20);
      const size_t from = tombs.vertices.size();
      AddBox(tombs, Stone, {x, h, z}, {2.2, h, 0.5}, yaw, 0.5);
      Lean(tombs, from, {x, 0, z}, yaw, (Hash(row, column + 30) - 0.5) * 0.35);
      ++placed;
    }
  }
  AddMeshObject(model, "tombs", tombs, names);

}

// Wooden crosses beside the path, leaning a little.
void AddCrosses(Model* model, const std::vector<std::string>& names) {
  Mesh crosses;
  for (int k = 0; k < 18; ++k) {
    const double z = -96 + k * 11 + 4 * Hash(k, 1);
    const double side = k % 2 == 0 ? -1 : 1;
    const double x = PathX(z) + side * (15 + 40 * Hash(k, 2));
    const double yaw = (Hash(k, 3) - 0.5) * 0.6;
    const size_t from = crosses.vertices.size();
    AddBox(crosses, Wood1, {x, 4, z}, {0.35, 4, 0.3}, yaw, 0.5);
    AddBox(crosses, Wood1, {x, 5.6, z}, {1.9, 0.3, 0.3}, yaw, 0.5);
    Lean(crosses, from, {x, 0, z}, yaw, (Hash(k, 4) - 0.5) * 0.3);
  }
  AddMeshObject(model, "crosses", crosses, names);

}

// Marble: four obelisks and a mausoleum at the path's end, with the moon above.
void AddMarble(Model* model, const std::vector<std::string>& names) {
  Mesh marble;
  const Vec3 obelisks[4] = {{-30, 0, -40}, {34, 0, -8}, {-36, 0, 36}, {30, 0, 60}};
  for (const Vec3& o : obelisks) {
    AddBox(marble, Marble2, o + Vec3{0, 1, 0}, {3, 1, 3}, 0.3, 0.5);
    AddSurface(
        marble, Marble, 4, 2,
        [&](double s, double t) {
          static const double Width[3] = {1.8, 1.2, 0.0};
          static const double Height[3] = {2, 17, 20};
          const int r = static_cast<int>(t * 2 + 0.5);
          const double a = s * 2 * Pi + Pi / 4 + 0.3;
          return o + Vec3{Width[r] * std::sqrt(2.0) * std::cos(a), Height[r], Width[r] * std::sqrt(2.0) * std::sin(a)};
        },
        2, 3);
  }
  const Vec3 tomb{PathX(112), 0, 118};
  AddBox(marble, Marble2, tomb + Vec3{0, 7, 0}, {10, 7, 7}, 0, 1.5);
  AddBox(marble, Marble, tomb + Vec3{0, 14.6, 0}, {11.5, 0.6, 8.5}, 0, 1.5);
  AddSurface(
      marble, Marble2, 1, 1,
      [&](double s, double t) { return tomb + Vec3{(s - 0.5) * 23, 15.2 + 5 * (1 - t), -8.5 + 17 * t * 0.5}; }, 2, 1);
  for (int c = 0; c < 4; ++c) {
    const double x = -7.5 + c * 5;
    AddSurface(
        marble, Marble, 8, 1,
        [&](double s, double t) {
          const double a = s * 2 * Pi;
          return tomb + Vec3{x + 0.9 * std::cos(a), t * 14, -8.3 + 0.9 * std::sin(a)};
        },
        1, 2);
  }
  AddSurface(
      marble, Marble2, 16, 1,
      [](double s, double t) {
        const double a = s * 2 * Pi;
        return Vec3{70 + 22 * t * std::cos(a), 95 + 22 * t * std::sin(a), 320};
      },
      1, 1);
  AddMeshObject(model, "marble", marble, names);

}

// Nodes in the objects' order, as modelling programs write them, then the banners.
void AddNodesAndBanners(Model* model, const std::vector<std::string>& names) {
  for (const char* still : {"ground", "path", "greetings", "tombs", "crosses", "marble"}) AddStillTrack(model, still);
  for (int k = 0; k < 4; ++k) {
    const double z = -96 + k * 56;
    const int side = k % 2 == 0 ? -1 : 1;
    AddBanner(model, names, k, {PathX(z) + side * 6.0, 0, z}, side < 0 ? 0 : Pi, Last);
  }

}

// Camera 0: a high view over the whole ground, coming down; camera 1: at the gate.
void AddOverviewCameras(Model* model) {
  AddCamera(model, "over_the_graves",
            SampleCamera(
                0, Last, 8, [](double f) { return Vec3{70 - 25 * f / Last, 60 - 28 * f / Last, -150 + 20 * f / Last}; },
                [](double f) { return Vec3{0, 0, -10 - 30 * f / Last}; }, [](double) { return 44.0; },
                [](double f) { return 4 * f / Last; }));
  AddCamera(model, "at_the_gate",
            SampleCamera(
                0, Last, 8,
                [](double f) {
                  const double z = -124 + 14 * f / Last;
                  return Vec3{PathX(z) + 6 - 8 * f / Last, 2.5 + 2.5 * f / Last, z};
                },
                [](double f) { return Vec3{PathX(-96), 9 - 4 * f / Last, -96 + 20 * f / Last}; },
                [](double) { return 48.0; }, [](double f) { return -5 + 5 * f / Last; }));
}

// Cameras 2 to 17, the journey: one camera per stone; each ends where the next begins.
void AddJourneyCameras(Model* model) {
  const auto eyeAt = [](double journey) {
    const double z = StoneZ(0) - 16 + journey * 10.8;
    const int k = static_cast<int>(journey);
    const double away = -StoneSide(k > 15 ? 15 : k) * 1.2;
    return Vec3{PathX(z) + away * (1 - std::cos((journey - k) * 2 * Pi)) * 0.5 + 0.3 * std::sin(journey * 3),
                3.6 + 0.4 * std::sin(journey * 2), z};
  };
  const auto targetAt = [](double journey) {
    const int k = static_cast<int>(journey);
    const double f = journey - k;
    const double turn = f < 0.55 ? 0 : (f - 0.55) / 0.45;
    const double smooth = turn * turn * (3 - 2 * turn);
    const Vec3 here = StoneCentre(k > 15 ? 15 : k) + Vec3{0, -0.3, 0};
    const Vec3 next = k + 1 > 15 ? StoneCentre(15) + Vec3{0, 2, 40} : StoneCentre(k + 1) + Vec3{0, -0.3, 0};
    return here + (next - here) * smooth;
  };
  for (int k = 0; k < 16; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "journey%02d", k + 1);
    AddCamera(model, name,
              SampleCamera(
                  0, Last, 4, [&](double f) { return eyeAt(k + f / 64.0); },
                  [&](double f) { return targetAt(k + f / 64.0); }, [](double) { return 42.0; },
                  [&](double f) { return 3 * std::sin((k + f / 64.0) * 1.7); }));
  }
}

}  // namespace

Model* MakeCemeteryScene() {
  const std::vector<SceneMaterial> materials = CemeteryMaterials();
  const std::vector<std::string> names = MaterialNames(materials);
  Model* model = NewModel();
  AddMaterials(model, materials);
  AddGroundAndPath(model, names);
  AddGreetingStones(model, names);
  AddHeadstones(model, names);
  AddCrosses(model, names);
  AddMarble(model, names);
  AddNodesAndBanners(model, names);
  AddOverviewCameras(model);
  AddJourneyCameras(model);
  FinishScene(model, 0, Last);
  return model;
}

int GreetingStoneOf(const std::string& file) {
  for (int stone = 0; stone < 16; ++stone) {
    if (file == GreetingFile(stone)) return stone;
  }
  return -1;
}
