#include "app/show_loading.h"

#include <cstdio>

#include "app/scene_scripts.h"
#include "app/show_assets.h"
#include "app/show_frames.h"
#include "app/show_table.h"
#include "base/file_io.h"
#include "base/frame_buffer.h"
#include "app/run_files.h"
#include "formats/tga_reader.h"
#include "fx/lookup_tables.h"
#include "raster/math3d.h"
#include "scene/scene_build.h"

namespace {

// A picture the show draws at a fixed size that has another one is drawn by no
// effect; say so once, so that whoever made the datafile learns why.
void CheckSize(const DatafileEntry& entry, uint16_t width, uint16_t height) {
  if (entry.width == 0 || (width == entry.width && height == entry.height)) return;
  std::fprintf(stderr, "vesper: \"%s\" is %u x %u, not the %u x %u the show draws it at; it is left out\n", entry.name,
               width, height, entry.width, entry.height);
}

void LoadModel(const DatafileEntry& entry) {
  const char* file = TempFilePath("temp.3ds");
  ExtractAsset(entry.name, file);
  BuildScene(Scenes[entry.model], file);
  DeleteTempFile(file);
}

void LoadTexture(const DatafileEntry& entry) {
  Scene& scene = Scenes[entry.model];
  const char* file = TempFilePath("temp.tga");
  ExtractAsset(entry.name, file);
  LoadSceneTexture(scene, file, entry.slot);
  DeleteTempFile(file);
  const TextureSlot& slot = scene.textureSlots[entry.slot];
  CheckSize(entry, slot.width, slot.height);
}

// A scene's flags are set once its textures are in, before its progress step.
void SetModelFlags(ShowModel model) {
  if (Models[model].wobble) Scenes[model].wobbleOn = 1;
  if (Models[model].glow) Scenes[model].glowOn = 1;
}

// Every entry after the music, in the table's order, with the progress steps between them.
void LoadEntries() {
  for (const DatafileEntry& entry : DatafileEntries) {
    switch (entry.reader) {
      case EntryReader::Music:
        continue;  // start-up's, before loading
      case EntryReader::Picture: {
        Picture& picture = Pictures[entry.slot];
        picture = LoadPicture(entry.name);
        CheckSize(entry, picture.width, picture.height);
        break;
      }
      case EntryReader::Model:
        LoadModel(entry);
        break;
      case EntryReader::SceneTexture:
        LoadTexture(entry);
        break;
    }
    if (entry.progressAfter != 0) {
      if (entry.reader == EntryReader::SceneTexture) SetModelFlags(entry.model);
      DrawProgress(entry.progressAfter);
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
  PresentShowFrame(ShowStage::Loading);
}

void LoadShowAssets(Archive* archive) {
  DrawProgress(LoadingFirstPercent);
  LoadEntries();
  ComputeLookupTables();
  DrawProgress(LoadingLastPercent);
  ArchiveClose(archive);
  DeleteTempFile(TempFilePath("temp.dat"));
  EyePosition = MakeVector(0.0f, 0.0f, 0.0f);
  EyeAngles = MakeVector(0.0f, 0.0f, 0.0f);
  FillFrame(0);
  PresentShowFrame(ShowStage::Loading);
}
