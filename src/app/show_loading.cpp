#include "app/show_loading.h"

#include <cstdio>

#include "app/scene_scripts.h"
#include "app/show_assets.h"
#include "app/show_frames.h"
#include "base/file_io.h"
#include "base/frame_buffer.h"
#include "base/run_files.h"
#include "formats/tga_reader.h"
#include "fx/lookup_tables.h"
#include "raster/math3d.h"
#include "scene/scene_build.h"

namespace {

struct SceneTexture {
  uint8_t slot;
  const char* entry;
};

void LoadScene(Scene& scene, const char* entry) {
  const char* file = TempFilePath("temp.3ds");
  ExtractAsset(entry, file);
  BuildScene(scene, file);
  DeleteTempFile(file);
}

void LoadTexture(Scene& scene, const SceneTexture& texture) {
  const char* file = TempFilePath("temp.tga");
  ExtractAsset(texture.entry, file);
  LoadSceneTexture(scene, file, texture.slot);
  DeleteTempFile(file);
}

// A picture the effects read at a fixed size that has another one is drawn by no
// effect; say so once, so that whoever made the datafile learns why.
void CheckSize(const Picture& picture, const char* entry, uint16_t width, uint16_t height) {
  if (picture.width == width && picture.height == height) return;
  std::fprintf(stderr, "vesper: \"%s\" is %u x %u, not the %u x %u the show draws it at; it is left out\n", entry,
               picture.width, picture.height, width, height);
}

Picture LoadSized(const char* entry, uint16_t width, uint16_t height) {
  const Picture picture = LoadPicture(entry);
  CheckSize(picture, entry, width, height);
  return picture;
}

Picture LoadTexture256(const char* entry) { return LoadSized(entry, 256, 256); }
Picture LoadFullScreen(const char* entry) { return LoadSized(entry, FrameWidth, FrameHeight); }

const char* const BoomEntries[4] = {"gfx/pictures/boom0.tga", "gfx/pictures/boom1.tga", "gfx/pictures/boom2.tga",
                                    "gfx/pictures/boom3.tga"};
const char* const CreditEntries[8] = {"gfx/texts/c_alpha1.tga", "gfx/texts/c_alpha2.tga", "gfx/texts/c_bravo1.tga",
                                      "gfx/texts/c_bravo2.tga", "gfx/texts/c_delta1.tga", "gfx/texts/c_delta2.tga",
                                      "gfx/texts/c_kilo1.tga",  "gfx/texts/c_kilo2.tga"};
const char* const WordEntries[4] = {"gfx/texts/0here.tga", "gfx/texts/1comes.tga", "gfx/texts/2the.tga",
                                    "gfx/texts/3pain.tga"};

// The cemetery's textures in loading order; 0 ends a progress step after the texture before it.
constexpr uint8_t ProgressMark = 0xFF;
const SceneTexture CemeteryLoadingOrder[] = {
    {0, "3d/cemetery/grass.tga"},     {1, "3d/cemetery/stone.tga"},     {2, "3d/cemetery/marble.tga"},
    {4, "3d/cemetery/wood2.tga"},     {5, "3d/cemetery/banner.tga"},    {ProgressMark, nullptr},
    {6, "3d/cemetery/marble.tga"},    {13, "3d/cemetery/stone2.tga"},   {ProgressMark, nullptr},
    {14, "3d/cemetery/wood1.tga"},    {3, "3d/cemetery/_greet01.tga"},  {ProgressMark, nullptr},
    {7, "3d/cemetery/_greet02.tga"},  {8, "3d/cemetery/_greet03.tga"},  {ProgressMark, nullptr},
    {9, "3d/cemetery/_greet04.tga"},  {10, "3d/cemetery/_greet05.tga"}, {ProgressMark, nullptr},
    {11, "3d/cemetery/_greet06.tga"}, {12, "3d/cemetery/_greet07.tga"}, {ProgressMark, nullptr},
    {15, "3d/cemetery/_greet08.tga"}, {16, "3d/cemetery/_greet09.tga"}, {ProgressMark, nullptr},
    {17, "3d/cemetery/_greet10.tga"}, {18, "3d/cemetery/_greet11.tga"}, {ProgressMark, nullptr},
    {19, "3d/cemetery/_greet12.tga"}, {20, "3d/cemetery/_greet13.tga"}, {ProgressMark, nullptr},
    {21, "3d/cemetery/_greet14.tga"}, {22, "3d/cemetery/_greet15.tga"}, {ProgressMark, nullptr},
    {23, "3d/cemetery/_greet16.tga"},
};

void LoadPictures() {
  DrawProgress(10);
  for (int i = 0; i < 4; ++i) Pictures.boom[i] = LoadPicture(BoomEntries[i]);
  Pictures.brighten = LoadPicture("gfx/pictures/brighten.tga");
  Pictures.tunnel = LoadTexture256("gfx/2d_tex/tunnel.tga");
  Pictures.potential = LoadTexture256("gfx/2d_tex/potential.tga");
  Pictures.grid = LoadTexture256("gfx/2d_tex/grid.tga");
  Pictures.plane = LoadTexture256("gfx/2d_tex/plane.tga");
  Pictures.warning = LoadPicture("gfx/warning.tga");
  Pictures.interf1 = LoadFullScreen("gfx/fxpix/interf1.tga");
  Pictures.interf2 = LoadFullScreen("gfx/fxpix/interf2.tga");
  Pictures.echo = LoadPicture("gfx/texts/echo.tga");
  Pictures.feat = LoadPicture("gfx/texts/feat.tga");
  Pictures.foxtrot = LoadPicture("gfx/texts/foxtrot.tga");
  for (int i = 0; i < 8; ++i) Pictures.credits[i] = LoadPicture(CreditEntries[i]);
  DrawProgress(25);
  Pictures.title[0] = LoadPicture("gfx/texts/_ves.tga");
  Pictures.title[1] = LoadPicture("gfx/texts/_per.tga");
  for (int i = 0; i < 4; ++i) Pictures.words[i] = LoadFullScreen(WordEntries[i]);
  Pictures.notFact = LoadPicture("gfx/texts/not_fact.tga");
  DrawProgress(35);
}

void LoadScenes() {
  LoadScene(Scenes.spin1, "3d/spin1/spin1.3ds");
  LoadTexture(Scenes.spin1, {0, "3d/spin1/spin1.tga"});
  DrawProgress(40);
  LoadScene(Scenes.spin2, "3d/spin2/spin2.3ds");
  LoadTexture(Scenes.spin2, {0, "3d/spin2/spin2.tga"});
  DrawProgress(45);
  LoadScene(Scenes.sphere, "3d/sphere/sphere.3ds");
  LoadTexture(Scenes.sphere, {0, "3d/sphere/big.tga"});
  LoadTexture(Scenes.sphere, {1, "3d/sphere/small.tga"});
  Scenes.sphere.wobbleOn = 1;
  DrawProgress(55);
  LoadScene(Scenes.particle, "3d/particle/particle.3ds");
  LoadTexture(Scenes.particle, {0, "3d/particle/wall.tga"});
  LoadTexture(Scenes.particle, {1, "3d/particle/spike.tga"});
  Scenes.particle.glowOn = 1;
  DrawProgress(60);
  LoadScene(Scenes.capsule, "3d/capsule/capsule.3ds");
  LoadTexture(Scenes.capsule, {0, "3d/capsule/cylinder.tga"});
  LoadTexture(Scenes.capsule, {1, "3d/capsule/knot.tga"});
  DrawProgress(70);
  LoadScene(Scenes.cemetery, "3d/cemetery/cemetery.3ds");
  uint32_t percent = 71;
  for (const SceneTexture& texture : CemeteryLoadingOrder) {
    if (texture.slot == ProgressMark) {
      DrawProgress(percent++);
    } else {
      LoadTexture(Scenes.cemetery, texture);
    }
  }
}

}  // namespace

void ExtractAsset(const char* entryName, const char* fileName) {
  ArchiveExtract(entryName, fileName);
  if (ArchiveError != 0) std::fprintf(stderr, "vesper: \"%s\" %s\n", entryName, ArchiveErrorText(ArchiveError));
}

Picture LoadPicture(const char* entryName) {
  const char* file = TempFilePath("temp.tga");
  ExtractAsset(entryName, file);
  const Picture picture = LoadTga(file);
  DeleteTempFile(file);
  return picture;
}

void DrawProgress(uint32_t percent) {
  for (uint32_t y = 0; y <= 2 * percent && y < FrameHeight; ++y) FrameBuffer[y * FrameWidth + 160] = 0xFFFFFFFFu;
  PresentShowFrame(SceneLoadingOrIntro);
}

void LoadShowAssets(Archive* archive) {
  LoadPictures();
  LoadScenes();
  ComputeLookupTables();
  DrawProgress(99);
  ArchiveClose(archive);
  DeleteTempFile(TempFilePath("temp.dat"));
  EyePosition = MakeVector(0.0f, 0.0f, 0.0f);
  EyeAngles = MakeVector(0.0f, 0.0f, 0.0f);
  FillFrame(0);
  PresentShowFrame(SceneLoadingOrIntro);
}
