#include "content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/file_io.h"
#include "base/io_error.h"
#include "composition.h"
#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "formats/tga_writer.h"
#include "pictures.h"
#include "scenes.h"
#include "textures.h"

namespace {

std::vector<PictureEntry> ListPictures() {
  std::vector<PictureEntry> list;
  const auto add = [&](const std::string& name, std::function<Canvas()> make, bool keyed = false) {
    list.push_back({name, std::move(make), keyed});
  };
  for (int i = 0; i < 4; ++i) add("gfx/pictures/boom" + std::to_string(i) + ".tga", [i] { return MakeBoom(i); });
  add("gfx/pictures/brighten.tga", MakeBrighten);
  add("gfx/2d_tex/tunnel.tga", MakeTunnelTexture);
  add("gfx/2d_tex/potential.tga", MakePotentialTexture);
  add("gfx/2d_tex/grid.tga", MakeGridTexture);
  add("gfx/2d_tex/plane.tga", MakePlaneTexture);
  add("gfx/warning.tga", MakeWarning);
  add("gfx/fxpix/interf1.tga", MakeInterference1);
  add("gfx/fxpix/interf2.tga", MakeInterference2);
  add("gfx/texts/echo.tga", MakeEcho);
  add("gfx/texts/feat.tga", MakeFeat);
  add("gfx/texts/foxtrot.tga", MakeFoxtrot);
  static const char* const Members[4] = {"alpha", "bravo", "delta", "kilo"};
  for (int m = 0; m < 4; ++m) {
    for (int part = 0; part < 2; ++part) {
      add(std::string("gfx/texts/c_") + Members[m] + std::to_string(part + 1) + ".tga",
          [m, part] { return MakeCredit(m, part); }, true);
    }
  }
  add("gfx/texts/_ves.tga", [] { return MakeTitleHalf(0); });
  add("gfx/texts/_per.tga", [] { return MakeTitleHalf(1); });
  static const char* const Words[4] = {"0here", "1comes", "2the", "3pain"};
  for (int w = 0; w < 4; ++w) add(std::string("gfx/texts/") + Words[w] + ".tga", [w] { return MakeWord(w); });
  add("gfx/texts/not_fact.tga", MakeNotFact, true);

  add("3d/spin1/spin1.tga", MakeChromeTexture);
  add("3d/spin2/spin2.tga", MakeCopperTexture);
  add("3d/sphere/big.tga", MakePlanetTexture);
  add("3d/sphere/small.tga", MakeMoonTexture);
  add("3d/particle/wall.tga", MakeWallTexture);
  add("3d/particle/spike.tga", MakeCrystalTexture);
  add("3d/capsule/cylinder.tga", MakeRibbedTexture);
  add("3d/capsule/knot.tga", MakeStripeTexture);
  add("3d/cemetery/grass.tga", MakeGrassTexture);
  add("3d/cemetery/stone.tga", [] { return MakeStoneTexture(211, {0.50, 0.50, 0.58}); });
  add("3d/cemetery/marble.tga", MakeMarbleTexture);
  add("3d/cemetery/wood2.tga", [] { return MakeWoodTexture(221, {0.42, 0.27, 0.17}); });
  add("3d/cemetery/banner.tga", MakeBannerTexture);
  add("3d/cemetery/stone2.tga", MakeCobbleTexture);
  add("3d/cemetery/wood1.tga", [] { return MakeWoodTexture(231, {0.36, 0.30, 0.26}); });
  for (int k = 0; k < 16; ++k) {
    char name[40];
    std::snprintf(name, sizeof name, "3d/cemetery/_greet%02d.tga", k + 1);
    add(name, [k] { return MakeGreetingTexture(k, GreetingNames[k]); });
  }
  return list;
}

std::vector<SceneEntry> ListScenes() {
  std::vector<SceneEntry> list;
  list.push_back({"3d/spin1/spin1.3ds", MakeSpin1Scene, {{0, "3d/spin1/spin1.tga"}}, 1, 191, false, false});
  list.push_back({"3d/spin2/spin2.3ds", MakeSpin2Scene, {{0, "3d/spin2/spin2.tga"}}, 1, 319, false, false});
  list.push_back({"3d/sphere/sphere.3ds", MakeSphereScene, {{0, "3d/sphere/big.tga"}, {1, "3d/sphere/small.tga"}}, 1,
                  191, true, false});
  list.push_back({"3d/particle/particle.3ds", MakeParticleScene,
                  {{0, "3d/particle/wall.tga"}, {1, "3d/particle/spike.tga"}}, 1, 319, false, true});
  list.push_back({"3d/capsule/capsule.3ds", MakeCapsuleScene,
                  {{0, "3d/capsule/cylinder.tga"}, {1, "3d/capsule/knot.tga"}}, 2, 63, false, false});
  SceneEntry cemetery{"3d/cemetery/cemetery.3ds", MakeCemeteryScene, {}, 18, 63, false, false};
  static const char* const Slots[24] = {"grass",    "stone",    "marble",   "_greet01", "wood2",    "banner",
                                        "marble",   "_greet02", "_greet03", "_greet04", "_greet05", "_greet06",
                                        "_greet07", "stone2",   "wood1",    "_greet08", "_greet09", "_greet10",
                                        "_greet11", "_greet12", "_greet13", "_greet14", "_greet15", "_greet16"};
  for (int slot = 0; slot < 24; ++slot) cemetery.textures.push_back({slot, std::string("3d/cemetery/") + Slots[slot] + ".tga"});
  list.push_back(cemetery);
  return list;
}

void MakeFolderFor(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) FailIo("create", file.parent_path().c_str(), nullptr, error.value());
}

// Every file gets the same modification time, so that the archive packed from the
// folder (which records it) comes out the same on every build: SOURCE_DATE_EPOCH
// when the build sets it, otherwise the first moment of 2026.
void StampFile(const std::filesystem::path& file) {
  time_t stamp = 1767225600;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long value = std::strtoll(epoch, &end, 10);
    if (end != epoch && *end == '\0' && value >= 0) stamp = static_cast<time_t>(value);
  }
  const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
  if (utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) FailIo("set the time of", file.c_str(), nullptr, errno);
}

}  // namespace

const std::vector<PictureEntry>& PictureEntries() {
  static const std::vector<PictureEntry> list = ListPictures();
  return list;
}

const std::vector<SceneEntry>& SceneEntries() {
  static const std::vector<SceneEntry> list = ListScenes();
  return list;
}

void WritePictureEntry(const std::string& folder, const PictureEntry& entry) {
  const std::filesystem::path file = std::filesystem::path(folder) / entry.name;
  MakeFolderFor(file);
  Picture picture = ToPicture(entry.make(), entry.keyed ? 24 : 0);
  WriteTga(file.string().c_str(), picture);
  FreePicture(&picture);
  StampFile(file);
}

void WriteContent(const std::string& folder) {
  const size_t total = PictureEntries().size() + SceneEntries().size() + 1;
  size_t done = 0;
  // One line that counts up, where someone watches; nothing in logs.
  const bool watched = isatty(2) != 0;
  const auto progress = [&](const std::string& name) {
    ++done;
    if (!watched) return;
    std::fprintf(stderr, "\rmake-content: %2zu/%zu %-40s", done, total, name.c_str());
    if (done == total) std::fputc('\n', stderr);
  };
  const std::filesystem::path music = std::filesystem::path(folder) / MusicEntry;
  MakeFolderFor(music);
  const std::vector<uint8_t> module = xm::WriteModule(ComposeVesper());
  WriteWholeFileOrFail(music.string().c_str(), module.data(), module.size());
  StampFile(music);
  progress(MusicEntry);
  for (const PictureEntry& entry : PictureEntries()) {
    WritePictureEntry(folder, entry);
    progress(entry.name);
  }
  for (const SceneEntry& entry : SceneEntries()) {
    const std::filesystem::path file = std::filesystem::path(folder) / entry.name;
    MakeFolderFor(file);
    Model* model = entry.make();
    WriteModelFile(*model, file.string().c_str());
    ReleaseModel(model);
    StampFile(file);
    progress(entry.name);
  }
}
