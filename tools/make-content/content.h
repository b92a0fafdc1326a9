#pragma once
// Every entry of the show's datafile, made here for each entry of the show's
// table (app/show_table.h): the pictures and textures (uncompressed 24-bit TGA),
// the six scenes (3DS) with the texture of each slot, and the music.
#include <functional>
#include <string>
#include <vector>

#include "app/show_table.h"
#include "canvas.h"
#include "formats/model.h"

struct PictureEntry {
  std::string name;  // archive entry, "gfx/warning.tga"
  std::function<Canvas()> make;
  bool keyed;  // drawn with black as the see-through colour
};

struct SceneEntry {
  std::string name;                                     // "3d/spin1/spin1.3ds"
  std::function<Model*()> make;
  std::vector<std::pair<int, std::string>> textures;  // slot, picture entry
  int cameras;
  int lastFrame;  // frames 0..lastFrame of every camera are drawn by the show
  bool wobble;
  bool glow;
};

// Each picture entry once (the cemetery's two marble slots share one entry).
const std::vector<PictureEntry>& PictureEntries();
const std::vector<SceneEntry>& SceneEntries();
// The file name of an entry without its folders and extension: "3d/cemetery/grass.tga" -> "grass".
std::string EntryStem(const std::string& entry);

// The file name (without folders) of the texture the show loads into slot of model,
// as the scene's material names it; "" when the show loads none there.
const char* TextureFileName(ShowModel model, int slot);

// Prints every entry written, one a line, each once, in loading order.
void ListContent();

// Writes every entry below folder, creating the folders it needs; shows progress on standard error.
void WriteContent(const std::string& folder);
// Writes one picture entry below folder.
void WritePictureEntry(const std::string& folder, const PictureEntry& entry);
