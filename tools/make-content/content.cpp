/*
 * Makes the show's data files from code and writes them under a folder, taking names and order
 * from the table in DatafileEntries. The table is first turned into two lists, pictures and
 * scenes, whose entries carry a name and a function that makes the content, so listing costs no
 * drawing or modelling. WriteContent then writes the music, the pictures and the scenes in that
 * order. For each file it makes the parent folder, writes the content and sets the time stamp
 * last, since a later write would change the time again.
 */
#include "content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/file_io.h"
#include "base/io_error.h"
#include "app/show_table.h"
#include "composition.h"
#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "formats/tga_writer.h"
#include "pictures.h"
#include "scenes.h"
#include "textures.h"

namespace {

// The picture of a picture slot, made for where the show draws it.
Canvas MakeSlotPicture(PictureSlot slot) {
  switch (slot) {
    // The subtraction turns the slot into an index from 0, so the numbered slots must stay
    // consecutive and in order in the enum; the same holds for the credit, title and word slots
    // below.
    case PictureBoom0: case PictureBoom1: case PictureBoom2: case PictureBoom3: return MakeBoom(slot - PictureBoom0);
    case PictureBrighten: return MakeBrighten();
    case PictureTunnel: return MakeTunnelTexture();
    case PicturePotential: return MakePotentialTexture();
    case PictureGrid: return MakeGridTexture();
    case PicturePlane: return MakePlaneTexture();
    case PictureWarning: return MakeWarning();
    case PictureInterf1: return MakeInterference1();
    case PictureInterf2: return MakeInterference2();
    case PictureEcho: return MakeEcho();
    case PictureFeat: return MakeFeat();
    case PictureFoxtrot: return MakeFoxtrot();
    case PictureCredit1: case PictureCredit2: case PictureCredit3: case PictureCredit4:
    case PictureCredit5: case PictureCredit6: case PictureCredit7: case PictureCredit8: {
      // Two neighbouring slots share one credit: PictureCredit4 gives 3, which becomes
      // MakeCredit(1, 1), the second half of the pair with index 1.
      const int credit = slot - PictureCredit1;
      return MakeCredit(credit / 2, credit % 2);
    }
    case PictureTitle1: case PictureTitle2: return MakeTitleHalf(slot - PictureTitle1);
    case PictureWords0: case PictureWords1: case PictureWords2: case PictureWords3:
      return MakeWord(slot - PictureWords0);
    case PictureNotFact: return MakeNotFact();
    case PictureSlotCount: break;
  }
  return MakeCanvas(1, 1, Rgb{0, 0, 0});
}

// The cemetery's textures go by what they show, which their file names say.
Canvas MakeCemeteryTexture(const std::string& file) {
  if (file == "grass") return MakeGrassTexture();
  if (file == "stone") return MakeStoneTexture(211, {0.50, 0.50, 0.58});
  if (file == "marble") return MakeMarbleTexture();
  if (file == "wood2") return MakeWoodTexture(221, {0.42, 0.27, 0.17});
  if (file == "banner") return MakeBannerTexture();
  if (file == "stone2") return MakeCobbleTexture();
  if (file == "wood1") return MakeWoodTexture(231, {0.36, 0.30, 0.26});
  // Tried only after the fixed names above; a negative result means that the name belongs to no
  // greeting stone, and the run then ends with an error instead of writing a substitute texture.
  const int stone = GreetingStoneOf(file);
  if (stone >= 0) return MakeGreetingTexture(stone, GreetingNames[stone]);
  std::fprintf(stderr, "make-content: no texture is made for the cemetery's \"%s\"\n", file.c_str());
  std::exit(1);
}

// Where a model has two textures, slot 0 picks the first and any other slot the second, so a third
// slot would silently repeat the second. The cemetery is chosen by file name instead, and its slot
// numbers play no part.
Canvas MakeSceneTexture(const DatafileEntry& entry) {
  switch (entry.model) {
    case ModelSpin1: return MakeChromeTexture();
    case ModelSpin2: return MakeCopperTexture();
    case ModelSphere: return entry.slot == 0 ? MakePlanetTexture() : MakeMoonTexture();
    case ModelParticle: return entry.slot == 0 ? MakeWallTexture() : MakeCrystalTexture();
    case ModelCapsule: return entry.slot == 0 ? MakeRibbedTexture() : MakeStripeTexture();
    case ModelCemetery: return MakeCemeteryTexture(EntryStem(entry.name));
    case ShowModelCount: break;
  }
  return MakeCanvas(1, 1, Rgb{0, 0, 0});
}

// The caller owns the result and hands it to ReleaseModel, as WriteContent does. Null comes back
// only for a value that is not a real model; ListScenes stays below ShowModelCount, so
// WriteContent can dereference the result unchecked.
Model* MakeModel(ShowModel model) {
  switch (model) {
    case ModelSpin1: return MakeSpin1Scene();
    case ModelSpin2: return MakeSpin2Scene();
    case ModelSphere: return MakeSphereScene();
    case ModelParticle: return MakeParticleScene();
    case ModelCapsule: return MakeCapsuleScene();
    case ModelCemetery: return MakeCemeteryScene();
    case ShowModelCount: break;
  }
  return nullptr;
}

// Every picture and texture of the show's table, each file once, in loading order.
std::vector<PictureEntry> ListPictures() {
  std::vector<PictureEntry> list;
  for (size_t i = 0; i < DatafileEntryCount; ++i) {
    const DatafileEntry& entry = DatafileEntries[i];
    // When a file is named more than once, its first row decides the slot and the keyed flag it is
    // made with.
    if (!FirstAppearance(i)) continue;
    if (entry.reader == EntryReader::Picture) {
      const PictureSlot slot = static_cast<PictureSlot>(entry.slot);
      list.push_back({entry.name, [slot] { return MakeSlotPicture(slot); }, entry.keyed});
    } else if (entry.reader == EntryReader::SceneTexture) {
      // The reference is to the table's own row, not to a copy local to the loop, so the function
      // can still be called after this list has been returned.
      list.push_back({entry.name, [&entry] { return MakeSceneTexture(entry); }, entry.keyed});
    }
  }
  return list;
}

std::vector<SceneEntry> ListScenes() {
  std::vector<SceneEntry> list;
  for (int m = 0; m < ShowModelCount; ++m) {
    const ShowModel model = static_cast<ShowModel>(m);
    SceneEntry scene{ModelEntry(model).name, [model] { return MakeModel(model); }, {}, Models[m].cameras,
                     Models[m].lastFrame, Models[m].wobble, Models[m].glow};
    for (int slot = 0; slot < TextureSlotCount(model); ++slot) {
      // A slot without a texture is left out, so the slot number is stored beside the name; the
      // position in the list need not equal the slot.
      if (const DatafileEntry* texture = TextureEntry(model, slot)) scene.textures.push_back({slot, texture->name});
    }
    list.push_back(scene);
  }
  return list;
}

// A folder that already exists is no error here, so files sharing a folder can each call this.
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
    // The whole value must be a number that is not negative: "1700000000" is used, while an empty
    // value, "12x" or "-5" leaves the default in place.
    if (end != epoch && *end == '\0' && value >= 0) stamp = static_cast<time_t>(value);
  }
  const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
  if (utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) FailIo("set the time of", file.c_str(), nullptr, errno);
}

}  // namespace

// The list is built on the first call and kept until the program ends, so references to it and its
// entries stay good between calls.
const std::vector<PictureEntry>& PictureEntries() {
  static const std::vector<PictureEntry> list = ListPictures();
  return list;
}

const std::vector<SceneEntry>& SceneEntries() {
  static const std::vector<SceneEntry> list = ListScenes();
  return list;
}

// The folder is cut off before the dot is sought, so a dot in a folder name does no harm.
// "a.b/wood1.tga" gives "wood1", and "x.y.tga" gives "x.y" because only the last extension goes.
std::string EntryStem(const std::string& entry) {
  const size_t slash = entry.rfind('/');
  const std::string file = slash == std::string::npos ? entry : entry.substr(slash + 1);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// Keeps the extension, unlike EntryStem. The result points into the table's own name, so the
// caller must not free it; a slot without a texture gives an empty string.
const char* TextureFileName(ShowModel model, int slot) {
  const DatafileEntry* entry = TextureEntry(model, slot);
  if (entry == nullptr) return "";
  const char* slash = std::strrchr(entry->name, '/');
  return slash != nullptr ? slash + 1 : entry->name;
}

void ListContent() {
  for (size_t i = 0; i < DatafileEntryCount; ++i) {
    if (FirstAppearance(i)) std::printf("%s\n", DatafileEntries[i].name);
  }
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
  // The extra one is the music module. The total must match the number of progress calls below,
  // because the closing newline is printed only when the two meet.
  const size_t total = PictureEntries().size() + SceneEntries().size() + 1;
  size_t done = 0;
  // One line that counts up, where someone watches; nothing in logs.
  const bool watched = isatty(2) != 0;
  const auto progress = [&](const std::string& name) {
    ++done;
    if (!watched) return;
    // The carriage return goes back to the start of the line, and padding the name to 40 columns
    // wipes out what is left of a longer one before it.
    std::fprintf(stderr, "\rmake-content: %2zu/%zu %-40s", done, total, name.c_str());
    if (done == total) std::fputc('\n', stderr);
  };
  const char* const musicEntry = MusicEntry().name;
  const std::filesystem::path music = std::filesystem::path(folder) / musicEntry;
  MakeFolderFor(music);
  const std::vector<uint8_t> module = xm::WriteModule(ComposeVesper());
  WriteWholeFileOrFail(music.string().c_str(), module.data(), module.size());
  StampFile(music);
  progress(musicEntry);
  for (const PictureEntry& entry : PictureEntries()) {
    WritePictureEntry(folder, entry);
    progress(entry.name);
  }
  for (const SceneEntry& entry : SceneEntries()) {
    const std::filesystem::path file = std::filesystem::path(folder) / entry.name;
    MakeFolderFor(file);
    Model* model = entry.make();
    WriteModelFile(*model, file.string().c_str());
    // The model is released before the next is made, so only one scene is held in memory at a
    // time.
    ReleaseModel(model);
    StampFile(file);
    progress(entry.name);
  }
}
