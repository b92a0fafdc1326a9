/*
 * Supplies the intro's brightness steps and the one list of archive entries that loading walks
 * from front to back, together with lookups over that list. A row's position decides when it is
 * loaded, and its progress value decides whether the loading line is redrawn afterwards. The
 * lookups scan from the top and stop at the first match, except the slot count, which needs the
 * whole list. They hand out references or pointers into the constant array, so a result stays
 * valid while the program runs and nothing has to be freed.
 */
#include "app/show_table.h"

#include <cstring>

// clang-format off
const IntroStep IntroSteps[IntroStepCount] = {
    {128,   0,  2,   3},  // fade in: brightness 0, 2 ... 254
    { 51, 255,  0, 100},  // held at full brightness
    {128, 254, -2,   3},  // fade out: 254 ... 0
};
// The waits of the steps add up to 128 x 3 + 51 x 100 + 128 x 3 = 5868 ms, and this one brings
// them to 6868 ms, drawing time apart. The header's extern declaration gives this const external
// linkage; without it the name would be local to this source file.
const uint16_t IntroClosingWaitMs = 1000;

// DrawProgress whitens rows 0 to 2 x percent, so 10 reaches row 20 before an entry is read. The
// entries' own steps rise from 25 to 80 and belong between this value and the last one: the line
// is painted, not erased, so a smaller percent later would not shorten it.
const uint8_t LoadingFirstPercent = 10;
// Reaches row 198, drawn once the lookup tables are computed.
const uint8_t LoadingLastPercent = 99;

namespace {
constexpr EntryReader Xm = EntryReader::Music;
constexpr EntryReader Pict = EntryReader::Picture;
constexpr EntryReader Tds = EntryReader::Model;  // 3DS
constexpr EntryReader Tex = EntryReader::SceneTexture;
// Pictures belong to no scene; the field is unused for them.
constexpr ShowModel NoModel = ModelSpin1;
}  // namespace

// The order of the rows carries rules. The music stays at index 0, where MusicEntry takes it. A
// model comes before its textures, which are loaded into the scene built from it. A model with
// wobble or glow needs a texture row with a non-zero progress value, since its flags are set at
// that step: the sphere's at 55, the particle scene's at 60. Slots need not rise: the cemetery
// fills slot 14 before slot 3. The header declares this array with DatafileEntryCount elements, so
// adding or removing a row without changing that count does not compile.
const DatafileEntry DatafileEntries[] = {
    // name                        reader slot              model        size      progress  read by, keyed
    {"music/Vesper.xm",              Xm,    0,                NoModel,       0,   0,  0, "start-up: the music, whose order and row are the show's clock", false},
    {"gfx/pictures/boom0.tga",       Pict, PictureBoom0,      NoModel,       0,   0,  0, "scene 1, order 0: shaken, fading out", false},
    {"gfx/pictures/boom1.tga",       Pict, PictureBoom1,      NoModel,       0,   0,  0, "scene 1, order 1: shaken, fading out", false},
    {"gfx/pictures/boom2.tga",       Pict, PictureBoom2,      NoModel,       0,   0,  0, "scene 1, order 2: shaken, fading out", false},
    {"gfx/pictures/boom3.tga",       Pict, PictureBoom3,      NoModel,       0,   0,  0, "scene 1, order 3: shaken, fading out", false},
    {"gfx/pictures/brighten.tga",    Pict, PictureBrighten,   NoModel,       0,   0,  0, "scene 2: shaken, fading in (order 4), washing out to white (order 5)", false},
    {"gfx/2d_tex/tunnel.tga",        Pict, PictureTunnel,     NoModel,     256, 256,  0, "scene 7: the tunnel's texture", false},
    {"gfx/2d_tex/potential.tga",     Pict, PicturePotential,  NoModel,     256, 256,  0, "scene 10: the polar pattern's texture", false},
    {"gfx/2d_tex/grid.tga",          Pict, PictureGrid,       NoModel,     256, 256,  0, "scene 8: the sine-warped grid's texture", false},
    {"gfx/2d_tex/plane.tga",         Pict, PicturePlane,      NoModel,     256, 256,  0, "scene 12: the plane's texture", false},
    {"gfx/warning.tga",              Pict, PictureWarning,    NoModel,       0,   0,  0, "the intro: faded in, held, faded out", false},
    {"gfx/fxpix/interf1.tga",        Pict, PictureInterf1,    NoModel,     320, 200,  0, "scene 9: the mask whose set pixels invert the rings", false},
    {"gfx/fxpix/interf2.tga",        Pict, PictureInterf2,    NoModel,     320, 200,  0, "scene 11: rippled under the bands", false},
    {"gfx/texts/echo.tga",           Pict, PictureEcho,       NoModel,       0,   0,  0, "scene 4, rows 2 to 31, between flashes", false},
    {"gfx/texts/feat.tga",           Pict, PictureFeat,       NoModel,       0,   0,  0, "scene 4, rows 32 to 63, between flashes", false},
    {"gfx/texts/foxtrot.tga",        Pict, PictureFoxtrot,    NoModel,       0,   0,  0, "scene 5, between its flashes", false},
    {"gfx/texts/c_alpha1.tga",       Pict, PictureCredit1,    NoModel,       0,   0,  0, "scene 14, order 29: the upper credit, keyed on black, shaken", true},
    {"gfx/texts/c_alpha2.tga",       Pict, PictureCredit2,    NoModel,       0,   0,  0, "scene 14, order 29 from row 33: the lower credit, keyed on black, shaken", true},
    {"gfx/texts/c_bravo1.tga",       Pict, PictureCredit3,    NoModel,       0,   0,  0, "scene 14, order 30: the upper credit, keyed on black, shaken", true},
    {"gfx/texts/c_bravo2.tga",       Pict, PictureCredit4,    NoModel,       0,   0,  0, "scene 14, order 30 from row 33: the lower credit, keyed on black, shaken", true},
    {"gfx/texts/c_delta1.tga",       Pict, PictureCredit5,    NoModel,       0,   0,  0, "scene 14, order 31: the upper credit, keyed on black, shaken", true},
    {"gfx/texts/c_delta2.tga",       Pict, PictureCredit6,    NoModel,       0,   0,  0, "scene 14, order 31 from row 33: the lower credit, keyed on black, shaken", true},
    {"gfx/texts/c_kilo1.tga",        Pict, PictureCredit7,    NoModel,       0,   0,  0, "scene 14, order 32: the upper credit, keyed on black, shaken", true},
    {"gfx/texts/c_kilo2.tga",        Pict, PictureCredit8,    NoModel,       0,   0, 25, "scene 14, order 32 from row 33: the lower credit, keyed on black, shaken", true},
    {"gfx/texts/_ves.tga",           Pict, PictureTitle1,     NoModel,       0,   0,  0, "scene 6: the title's left half, shaken", false},
    {"gfx/texts/_per.tga",           Pict, PictureTitle2,     NoModel,       0,   0,  0, "scene 6 from row 9: the title's right half, shaken", false},
    {"gfx/texts/0here.tga",          Pict, PictureWords0,     NoModel,     320, 200,  0, "scene 13, rows 0 to 7: spun and zoomed in", false},
    {"gfx/texts/1comes.tga",         Pict, PictureWords1,     NoModel,     320, 200,  0, "scene 13, rows 8 to 15: spun and zoomed in", false},
    {"gfx/texts/2the.tga",           Pict, PictureWords2,     NoModel,     320, 200,  0, "scene 13, rows 16 to 23: spun and zoomed in", false},
    {"gfx/texts/3pain.tga",          Pict, PictureWords3,     NoModel,     320, 200,  0, "scene 13, rows 24 to 63: spun and zoomed in", false},
    {"gfx/texts/not_fact.tga",       Pict, PictureNotFact,    NoModel,       0,   0, 35, "scene 15, order 34, row 8: keyed on black over the sphere", true},
    {"3d/spin1/spin1.3ds",            Tds,  0,                ModelSpin1,    0,   0,  0, "scene 8: the object over the warped grid, camera 0", false},
    {"3d/spin1/spin1.tga",           Tex,   0,                ModelSpin1,  256, 256, 40, "scene 8: spin1's texture slot 0", false},
    {"3d/spin2/spin2.3ds",            Tds,  0,                ModelSpin2,    0,   0,  0, "scene 10: the object over the polar pattern, camera 0", false},
    {"3d/spin2/spin2.tga",           Tex,   0,                ModelSpin2,  256, 256, 45, "scene 10: spin2's texture slot 0", false},
    {"3d/sphere/sphere.3ds",          Tds,  0,                ModelSphere,   0,   0,  0, "scene 15: the wobbling sphere, camera 0", false},
    {"3d/sphere/big.tga",            Tex,   0,                ModelSphere, 256, 256,  0, "scene 15: the sphere's texture slot 0", false},
    {"3d/sphere/small.tga",          Tex,   1,                ModelSphere, 256, 256, 55, "scene 15: the sphere's texture slot 1", false},
    {"3d/particle/particle.3ds",      Tds,  0,                ModelParticle,  0,   0,  0, "scene 14: the particle scene with its glow points, camera 0", false},
    {"3d/particle/wall.tga",         Tex,   0,                ModelParticle, 256, 256, 0, "scene 14: the particle scene's texture slot 0", false},
    {"3d/particle/spike.tga",        Tex,   1,                ModelParticle, 256, 256, 60, "scene 14: the particle scene's texture slot 1", false},
    {"3d/capsule/capsule.3ds",        Tds,  0,                ModelCapsule,  0,   0,  0, "scene 16: the capsule, cameras 0 and 1", false},
    {"3d/capsule/cylinder.tga",      Tex,   0,                ModelCapsule, 256, 256, 0, "scene 16: the capsule's texture slot 0", false},
    {"3d/capsule/knot.tga",          Tex,   1,                ModelCapsule, 256, 256, 70, "scene 16: the capsule's texture slot 1", false},
    {"3d/cemetery/cemetery.3ds",      Tds,  0,                ModelCemetery,  0,   0,  0, "scenes 17 and 18: the cemetery, cameras 0 to 17", false},
    {"3d/cemetery/grass.tga",        Tex,   0,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 0", false},
    {"3d/cemetery/stone.tga",        Tex,   1,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 1", false},
    {"3d/cemetery/marble.tga",       Tex,   2,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 2", false},
    {"3d/cemetery/wood2.tga",        Tex,   4,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 4", false},
    {"3d/cemetery/banner.tga",       Tex,   5,                ModelCemetery, 256, 256, 71, "scenes 17 and 18: the cemetery's texture slot 5", false},
    {"3d/cemetery/marble.tga",       Tex,   6,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 6", false},
    {"3d/cemetery/stone2.tga",       Tex,  13,                ModelCemetery, 256, 256, 72, "scenes 17 and 18: the cemetery's texture slot 13", false},
    {"3d/cemetery/wood1.tga",        Tex,  14,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 14", false},
    {"3d/cemetery/_greet01.tga",     Tex,   3,                ModelCemetery, 256, 256, 73, "scenes 17 and 18: the cemetery's texture slot 3", false},
    {"3d/cemetery/_greet02.tga",     Tex,   7,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 7", false},
    {"3d/cemetery/_greet03.tga",     Tex,   8,                ModelCemetery, 256, 256, 74, "scenes 17 and 18: the cemetery's texture slot 8", false},
    {"3d/cemetery/_greet04.tga",     Tex,   9,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 9", false},
    {"3d/cemetery/_greet05.tga",     Tex,  10,                ModelCemetery, 256, 256, 75, "scenes 17 and 18: the cemetery's texture slot 10", false},
    {"3d/cemetery/_greet06.tga",     Tex,  11,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 11", false},
    {"3d/cemetery/_greet07.tga",     Tex,  12,                ModelCemetery, 256, 256, 76, "scenes 17 and 18: the cemetery's texture slot 12", false},
    {"3d/cemetery/_greet08.tga",     Tex,  15,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 15", false},
    {"3d/cemetery/_greet09.tga",     Tex,  16,                ModelCemetery, 256, 256, 77, "scenes 17 and 18: the cemetery's texture slot 16", false},
    {"3d/cemetery/_greet10.tga",     Tex,  17,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 17", false},
    {"3d/cemetery/_greet11.tga",     Tex,  18,                ModelCemetery, 256, 256, 78, "scenes 17 and 18: the cemetery's texture slot 18", false},
    {"3d/cemetery/_greet12.tga",     Tex,  19,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 19", false},
    {"3d/cemetery/_greet13.tga",     Tex,  20,                ModelCemetery, 256, 256, 79, "scenes 17 and 18: the cemetery's texture slot 20", false},
    {"3d/cemetery/_greet14.tga",     Tex,  21,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 21", false},
    {"3d/cemetery/_greet15.tga",     Tex,  22,                ModelCemetery, 256, 256, 80, "scenes 17 and 18: the cemetery's texture slot 22", false},
    {"3d/cemetery/_greet16.tga",     Tex,  23,                ModelCemetery, 256, 256, 0, "scenes 17 and 18: the cemetery's texture slot 23", false},
};

// clang-format on

const DatafileEntry& MusicEntry() { return DatafileEntries[0]; }

// Finds the 3DS row of a model, not its textures: for ModelSphere the scan passes the music, the
// pictures and the two spin models, then stops at sphere.3ds.
const DatafileEntry& ModelEntry(ShowModel model) {
  for (const DatafileEntry& entry : DatafileEntries) {
    // The reader has to be tested as well as the model. Music and picture rows carry NoModel,
    // which equals ModelSpin1, so a test of the model alone would answer ModelSpin1 with the
    // music's row.
    if (entry.reader == EntryReader::Model && entry.model == model) return entry;
  }
  // A reference cannot be null, so a value with no model row, such as ShowModelCount, ends up with
  // the music's entry.
  return DatafileEntries[0];  // every model has its entry above
}

// Tells apart rows that share a file: for ModelCemetery, slot 2 and slot 6 give two different
// rows, both naming marble.tga. Spin1 fills slot 0 alone, so asking for its slot 1 gives null,
// which callers must expect.
const DatafileEntry* TextureEntry(ShowModel model, int slot) {
  for (const DatafileEntry& entry : DatafileEntries) {
    // The loop variable is a reference, so this is the address of the row in the table; with a
    // copy it would dangle after the return. A negative slot, or one above 255, matches no row.
    if (entry.reader == EntryReader::SceneTexture && entry.model == model && entry.slot == slot) return &entry;
  }
  return nullptr;
}

// Gives the bound for a loop over slots, 0 when the model has no texture row. It follows the
// highest slot, not the number of rows, so a gap in the numbering would be counted too.
int TextureSlotCount(ShowModel model) {
  int count = 0;
  for (const DatafileEntry& entry : DatafileEntries) {
    // Rows come in loading order, so the last one need not hold the highest slot. For the cemetery
    // the count reaches 15 at slot 14, stays there through slots 3 and 7 to 12, then climbs to 24
    // at slot 23.
    if (entry.reader == EntryReader::SceneTexture && entry.model == model && entry.slot >= count) count = entry.slot + 1;
  }
  return count;
}

// Compares the name with those of the rows before it, so index 0 is true without a comparison.
// Marble.tga stands at indexes 47 and 50: the first gives true, the second false. The index must
// be below DatafileEntryCount.
bool FirstAppearance(size_t index) {
  for (size_t i = 0; i < index && i < DatafileEntryCount; ++i) {
    if (std::strcmp(DatafileEntries[i].name, DatafileEntries[index].name) == 0) return false;
  }
  return true;
}

// The match is exact, with folders and letter case, and name must be a null-terminated string. For
// a name listed twice the earlier row wins: the cemetery's marble.tga gives slot 2, and its slot 6
// row is reached through TextureEntry.
const DatafileEntry* FindDatafileEntry(const char* name) {
  for (const DatafileEntry& entry : DatafileEntries) {
    if (std::strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

