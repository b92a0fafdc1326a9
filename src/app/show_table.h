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
#include <initializer_list>

// ---- The timeline -------------------------------------------------------------

// The scenes by name, in the order they play: scene k is TimelineScenes[k - 1].
enum ShowScene : uint8_t {
  SceneBooms = 1, SceneBrighten, SceneGreyRectangle, SceneEchoFeat, SceneFoxtrot, SceneTitle,
  SceneTunnel, SceneWarpedGrid, SceneRings, ScenePolar, SceneBands, ScenePlane,
  SceneWords, SceneParticles, SceneSphere, SceneCapsule, SceneCemetery, SceneFlyThrough,
  SceneSwitchOff,
};
constexpr int SceneCount = SceneSwitchOff;
// The scene whose end order ends the show.
constexpr ShowScene ClosingScene = SceneSwitchOff;

// Rows of a pattern of the module, as the scenes count them with the row scaler at 1.
constexpr int PatternRows = 64;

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
  const char* fromEntries;  // the same for content makers: which entries, where and when
};

// clang-format off
inline constexpr TimelineScene TimelineScenes[SceneCount] = {
    // first end budget wait                      scaler sheet      what it draws
    { 0,  4,  0, PacingWait::None,          1,  1,   8, "the boom pictures, shaking, fading out over each pattern",
      "`boom0` to `boom3`, one an order, shaken by up to 3 pixels, fading out over the pattern"},
    { 4,  6,  0, PacingWait::None,          1,  4,  48, "brighten fading in, then washing out to white",
      "`brighten` fading in (order 4), then added over itself towards white (order 5), shaken"},
    { 6,  7, 33, PacingWait::AfterDrawing,  1,  6,   4, "a grey rectangle turning and shrinking",
      "a grey rectangle turning and shrinking (no entry)"},
    { 7,  8,  0, PacingWait::None,          1,  7,  16, "echo, then feat, with flashes",
      "`echo` for rows 2-31, `feat` for rows 32-63"},
    { 8,  9,  0, PacingWait::None,          1,  8,  20, "foxtrot with a burst of flashes",
      "`foxtrot`"},
    { 9, 10,  0, PacingWait::None,          1,  9,  32, "the two title halves, shaking",
      "`_ves` at (5..9, 45..49), `_per` at (165..169, 45..49) from row 9, both shaken"},
    {10, 14, 25, PacingWait::AfterDrawing,  1, 12,   0, "the textured tunnel",
      "the tunnel, textured with `tunnel` (256 x 256)"},
    {14, 16, 25, PacingWait::AfterDrawing,  1, 14,  32, "the sine-warped grid with spin1, blurred in its second pattern",
      "the sine-warped grid with `grid`, `spin1` (camera 0, frame = (order - 14) x 64 + row) over it; blurred in order 15"},
    {16, 18, 25, PacingWait::AfterDrawing,  1, 16,  32, "ring interference over interf1",
      "ring interference, inverted where `interf1` (320 x 200) is not black"},
    {18, 22, 25, PacingWait::AfterDrawing,  1, 20,   4, "the four-centre polar pattern with spin2",
      "the four-centre polar pattern with `potential`, `spin2` over it (frame = (order - 18) x 64 + row)"},
    {22, 24, 25, PacingWait::AfterDrawing,  1, 22,  32, "band interference over a rippled interf2",
      "band interference over `interf2` (320 x 200), rippled"},
    {24, 28, 25, PacingWait::BeforeFlashes, 1, 26,   4, "the textured plane with flashes",
      "the plane, textured with `plane`"},
    {28, 29,  0, PacingWait::None,          1, 28,  40, "four words spinning and zooming in",
      "the words `0here`, `1comes`, `2the` (rows 0-7, 8-15, 16-23) and `3pain` (rows 24-63), each 320 x 200, "
      "spun and zoomed in about the screen centre"},
    {29, 33,  0, PacingWait::None,          1, 30,  40, "the particle scene with the credits",
      "`particle` (camera 0, frame = (order - 29) x 64 + row) with 101 glow points; the credits `c_alpha1` ... "
      "`c_kilo2` keyed on top: the first of a pair at (0..3, 0..3), the second from row 33 at (0..3, 100..103)"},
    {33, 35,  0, PacingWait::None,          1, 33,  32, "the wobbling sphere",
      "`sphere` (camera 0, frame = (order - 33) x 64 + row), its object 1 wobbling; `not_fact` keyed on top "
      "during row 8 of order 34"},
    {35, 37,  0, PacingWait::None,          1, 35,   8, "the capsule, blurred",
      "`capsule`, camera 0 in order 35 and camera 1 in order 36, frame = row, blurred more towards the middle "
      "of the pattern"},
    {37, 39,  0, PacingWait::None,          1, 37,  32, "the cemetery, cameras 0 and 1",
      "`cemetery`, camera 0 in order 37 and camera 1 in order 38, frame = row"},
    {39, 43,  0, PacingWait::None,          4, 40, 128, "a flight through the cemetery, cameras 2 to 17",
      "`cemetery`, cameras 2 to 17, a camera every quarter pattern, frames 0-63 over the quarter"},
    {43, 44,  0, PacingWait::None,          1, 43,   2, "the screen switching off",
      "the screen switching off: a white band closing in (rows 0-3), a line shrinking (rows 4-7), a fading "
      "dot (no entry)"},
};
// clang-format on

constexpr const TimelineScene& SceneFacts(int scene) { return TimelineScenes[scene - 1]; }
constexpr uint16_t FirstOrderOf(int scene) { return SceneFacts(scene).firstOrder; }
constexpr uint16_t EndOrderOf(int scene) { return SceneFacts(scene).endOrder; }

// The order whose first frame ends the show (the last scene's end order).
constexpr uint16_t ShowEndOrder() { return EndOrderOf(ClosingScene); }
// The last order the show plays: the module has orders 0 to ShowEndOrder(), the
// last one only reached to end the show.
constexpr uint16_t LastShowOrder() { return ShowEndOrder() - 1; }

// The scene that plays order (its first frame excepted when the order ends the
// scene before); 0 past the show's end.
constexpr int SceneAtOrder(int order) {
  for (int scene = 1; scene <= SceneCount; ++scene) {
    if (order >= FirstOrderOf(scene) && order < EndOrderOf(scene)) return scene;
  }
  return 0;
}

// ---- Cues: the orders and rows where a script does something of its own ----------

// An order of a scene, counted from its first: {SceneBrighten, 1} is order 5.
struct SceneOrder {
  ShowScene scene;
  uint8_t offset;
};
constexpr uint16_t OrderOf(SceneOrder at) { return static_cast<uint16_t>(FirstOrderOf(at.scene) + at.offset); }

constexpr SceneOrder BrightenFadeInOrder{SceneBrighten, 0};   // fading in
constexpr SceneOrder BrightenWashOutOrder{SceneBrighten, 1};  // added over itself towards white
constexpr SceneOrder GridBlurOrder{SceneWarpedGrid, 1};       // blurred, most in mid-pattern
// The title's second half joins the first on this row (with a flash).
constexpr uint16_t TitleSecondHalfRow = 9;
// The picture shown over the sphere during one row (the music hits it too).
constexpr SceneOrder NotFactOrder{SceneSphere, 1};
constexpr uint16_t NotFactRow = 8;
// echo gives way to feat on this row of its pattern.
constexpr uint16_t FeatFromRow = 32;
// Each pattern of the particle scene shows a second credit from this row on.
constexpr uint16_t SecondCreditFromRow = 33;
// The switch-off: a white band closes in, from this row a line shrinks, from the next a dot fades.
constexpr uint16_t SwitchOffLineFromRow = 4;
constexpr uint16_t SwitchOffDotFromRow = 8;

// Rows as a set: bit r stands for row r of a pattern.
using RowSet = uint64_t;
constexpr RowSet RowList(std::initializer_list<int> rows) {
  RowSet set = 0;
  for (int row : rows) set |= RowSet{1} << row;
  return set;
}
// Every step-th row from first to the pattern's end.
constexpr RowSet RowsEvery(int step, int first) {
  RowSet set = 0;
  for (int row = first; row < PatternRows; row += step) set |= RowSet{1} << row;
  return set;
}
constexpr bool HasRow(RowSet set, int row) { return row >= 0 && row < PatternRows && ((set >> row) & 1) != 0; }

// The whole frame turned white on these rows of these orders of a scene (offsets
// from its first order, both included). A scene whose flashes do not look at the
// order flashes on its end order's frame too: ThroughEndOrder.
struct SceneFlashes {
  ShowScene scene;
  uint8_t firstOffset, lastOffset;
  RowSet rows;
};
constexpr uint8_t ThroughEndOrder = 0xFF;

// clang-format off
inline constexpr SceneFlashes FlashTable[] = {
    {SceneEchoFeat, 0, ThroughEndOrder, RowList({0, 1, 33})},
    {SceneFoxtrot,  0, ThroughEndOrder, RowList({0, 1, 33, 37, 41, 45}) | RowsEvery(2, 48)},
    {SceneTitle,    0, ThroughEndOrder, RowList({0, 1, 9})},
    {SceneRings,    1, 1,               RowsEvery(2, 49)},
    {ScenePolar,    0, ThroughEndOrder, RowsEvery(16, 8)},
    {ScenePlane,    0, 1,               RowsEvery(8, 0)},
    {ScenePlane,    3, 3,               RowsEvery(2, 0)},
    {SceneWords,    0, ThroughEndOrder, RowsEvery(2, 49)},
    {SceneSphere,   1, 1,               RowsEvery(2, 49)},
};
// clang-format on

constexpr bool FlashesCover(const SceneFlashes& flashes, int order) {
  const int offset = order - FirstOrderOf(flashes.scene);
  const int last = flashes.lastOffset == ThroughEndOrder ? EndOrderOf(flashes.scene) - FirstOrderOf(flashes.scene)
                                                         : flashes.lastOffset;
  return offset >= flashes.firstOffset && offset <= last;
}
// The rows on which scene flashes while the music is at order.
constexpr RowSet FlashRows(int scene, int order) {
  RowSet rows = 0;
  for (const SceneFlashes& flashes : FlashTable) {
    if (flashes.scene == scene && FlashesCover(flashes, order)) rows |= flashes.rows;
  }
  return rows;
}
constexpr bool IsFlashRow(int scene, int order, int row) { return HasRow(FlashRows(scene, order), row); }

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

// What the scripts draw of a model follows from the scenes that draw it.
// Through one camera, frame (order - first order) x 64 + row, up to the end order's last row.
constexpr ModelFacts FramesAcrossOrders(ShowScene scene, bool wobble, bool glow) {
  return ModelFacts{1, static_cast<uint16_t>((EndOrderOf(scene) - FirstOrderOf(scene)) * PatternRows + PatternRows - 1),
                    wobble, glow};
}
// A camera for every order (every 64 row steps under a row scaler), frame = row within it.
constexpr int CamerasOf(ShowScene scene) {
  return (EndOrderOf(scene) - FirstOrderOf(scene)) * SceneFacts(scene).rowScaler;
}
constexpr ModelFacts CameraPerOrder(int cameras) {
  return ModelFacts{static_cast<uint8_t>(cameras), PatternRows - 1, false, false};
}

inline constexpr ModelFacts Models[ShowModelCount] = {
    FramesAcrossOrders(SceneWarpedGrid, false, false),                      // spin1
    FramesAcrossOrders(ScenePolar, false, false),                           // spin2
    FramesAcrossOrders(SceneSphere, true, false),                           // sphere
    FramesAcrossOrders(SceneParticles, false, true),                        // particle
    CameraPerOrder(CamerasOf(SceneCapsule)),                                // capsule
    CameraPerOrder(CamerasOf(SceneCemetery) + CamerasOf(SceneFlyThrough)),  // cemetery: 17, then 18
};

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
