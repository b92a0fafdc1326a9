#pragma once
// The show described once: the nineteen scenes of the timeline, the intro, and
// every entry of the datafile with what reads it. The timeline, loading, the
// capture, make-content and vesper-pack read these tables; nothing else writes
// an order, a budget, an entry name or a texture slot of the show.
//
// Plain data, no dependencies: a tool can list it without linking the show.
//   for (const DatafileEntry& entry : DatafileEntries) ...   every entry, in loading order
//   TimelineScenes[k - 1]                                    scene k (1 to 19)
#include <cstddef>
#include <cstdint>

// ---- The timeline -------------------------------------------------------------

constexpr int SceneCount = 19;

// Where a paced scene waits out its budget.
enum class PacingWait : uint8_t {
  None,           // not paced: as fast as drawing and presentation allow
  AfterDrawing,   // after the whole frame is drawn, before it is presented
  BeforeFlashes,  // after the picture, before the frame's flashes (the plane)
};

struct TimelineScene {
  uint16_t firstOrder;  // the end order of the scene before (0 for scene 1)
  uint16_t endOrder;    // the first frame at this order is still this scene's, and its last
  uint16_t budgetMs;    // a paced frame's drawing is padded to this; 0: not paced
  PacingWait wait;
  uint8_t rowScaler;    // the music's rows count this many steps a row while the scene runs
  // The frame a contact sheet shows: the first one at or after this position (in
  // the scene's own row steps) that is not one plain colour.
  uint16_t sheetOrder, sheetRow;
  const char* draws;    // what the scene shows, in words
};

// Scene k is entry k - 1.
extern const TimelineScene TimelineScenes[SceneCount];

// The order whose first frame ends the show (the last scene's end order).
uint16_t ShowEndOrder();

// ---- The intro ----------------------------------------------------------------

// The warning picture faded in, held and faded out: each frame is drawn, presented,
// then followed by its wait.
struct IntroStep {
  uint16_t frames;
  uint16_t firstBrightness;
  int16_t brightnessStep;  // added after each frame
  uint16_t waitMs;         // after each frame
};
constexpr int IntroStepCount = 3;
extern const IntroStep IntroSteps[IntroStepCount];
// After the steps: this wait, then the last frame once more, then the music starts.
extern const uint16_t IntroClosingWaitMs;

// ---- The datafile -------------------------------------------------------------

// The picture slots of the show, by name.
enum PictureSlot : uint8_t {
  PictureBoom0, PictureBoom1, PictureBoom2, PictureBoom3,
  PictureBrighten,
  PictureTunnel, PicturePotential, PictureGrid, PicturePlane,
  PictureWarning,
  PictureInterf1, PictureInterf2,
  PictureEcho, PictureFeat, PictureFoxtrot,
  PictureCredit1, PictureCredit2, PictureCredit3, PictureCredit4,
  PictureCredit5, PictureCredit6, PictureCredit7, PictureCredit8,
  PictureTitle1, PictureTitle2,
  PictureWords0, PictureWords1, PictureWords2, PictureWords3,
  PictureNotFact,
  PictureSlotCount
};

// The six 3D scenes.
enum ShowModel : uint8_t {
  ModelSpin1, ModelSpin2, ModelSphere, ModelParticle, ModelCapsule, ModelCemetery,
  ShowModelCount
};

enum class EntryReader : uint8_t {
  Music,         // the XM module, loaded by start-up before the pictures
  Picture,       // a TGA into the picture slot `slot`
  Model,         // a 3DS scene, built into the scene `model`
  SceneTexture,  // a TGA into texture slot `slot` of the scene `model`
};

struct DatafileEntry {
  const char* name;       // the archive entry, "gfx/2d_tex/tunnel.tga"
  EntryReader reader;
  uint8_t slot;           // the PictureSlot, or the scene's texture slot
  ShowModel model;        // for models and scene textures
  uint16_t width, height; // the size the show draws it at; 0 x 0: its own size
  uint8_t progressAfter;  // loading's progress line reaches this percent after the entry; 0: no step
  const char* readBy;     // what reads it, in words
  bool keyed;             // drawn with pure black see-through (BlitKeyed, key 0)
};

// Every entry in loading order, the music first. A name may appear twice (the
// cemetery loads its marble into two slots).
constexpr size_t DatafileEntryCount = 69;
extern const DatafileEntry DatafileEntries[DatafileEntryCount];

// Loading's first and last progress steps, around the entries and the tables.
extern const uint8_t LoadingFirstPercent;
extern const uint8_t LoadingLastPercent;

struct ModelFacts {
  uint8_t cameras;     // cameras 0 .. cameras - 1 are drawn
  uint16_t lastFrame;  // frames 0 .. lastFrame of each camera are drawn
  bool wobble;         // wobbleOn is set once its textures are in
  bool glow;           // glowOn likewise
};
extern const ModelFacts Models[ShowModelCount];

// Queries over DatafileEntries.
const DatafileEntry& MusicEntry();
const DatafileEntry& ModelEntry(ShowModel model);
// The entry loaded into texture slot `slot` of model, or null when none is.
const DatafileEntry* TextureEntry(ShowModel model, int slot);
// One more than the highest texture slot the model's entries fill.
int TextureSlotCount(ShowModel model);
// False for the second and later appearance of a name (each file is made once).
bool FirstAppearance(size_t index);
// The entry of that name, or null.
const DatafileEntry* FindDatafileEntry(const char* name);
