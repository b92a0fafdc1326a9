/*
 * Picks one picture for the intro and one for each scene while the frames go by, then draws them
 * as a labelled grid into a PNG. OfferSheetFrame judges a frame as it arrives and copies a chosen
 * one into the static tile arrays, where a better one may overwrite it. WriteContactSheet reads
 * those arrays, so it has to come after the last offer. Tile 0 is the intro and tile n is scene n.
 */
#include "contact_sheet.h"

#include <cstdio>
#include <cstring>

#include "app/show_table.h"
#include "base/frame_buffer.h"
#include "formats/png_writer.h"
#include "label_font.h"

namespace {
constexpr int Parts = SceneCount + 1;  // the intro, then the scenes
constexpr int Columns = 5, Rows = 4;
constexpr int TileWidth = 320, TileHeight = 240;  // 320 x 200 at 4:3
constexpr int LabelScale = 2, LabelHeight = GlyphHeight * LabelScale + 8;
constexpr int Gap = 8;
constexpr int SheetWidth = Columns * TileWidth + (Columns + 1) * Gap;
constexpr int SheetHeight = Rows * (TileHeight + LabelHeight) + (Rows + 1) * Gap;
constexpr uint32_t Background = 0x00181818, LabelColour = 0x00E0E0E0, EmptyTile = 0x00303030;

struct Tile {
  bool filled;  // holds a frame
  bool final;   // the picked frame itself, not a stand-in until it comes
  uint64_t score;
  uint16_t order, row;
};
Tile Tiles[Parts];
uint32_t TileFrames[Parts][FramePixels];

bool OnePlainColour(const uint32_t* frame) {
  for (int i = 1; i < FramePixels; ++i) {
    if (frame[i] != frame[0]) return false;
  }
  return true;
}

// The intro's brightest frame shows the warning in full.
uint64_t Brightness(const uint32_t* frame) {
  uint64_t sum = 0;
  for (int i = 0; i < FramePixels; i += 7) sum += (frame[i] & 0xFF) + ((frame[i] >> 8) & 0xFF) + ((frame[i] >> 16) & 0xFF);
  return sum;
}

// Leaves score and final alone; the caller sets whichever its part uses.
void Keep(int part, const ShowFrame& frame) {
  std::memcpy(TileFrames[part], frame.frameBuffer, sizeof TileFrames[part]);
  Tiles[part].filled = true;
  Tiles[part].order = frame.order;
  Tiles[part].row = frame.row;
}

void DrawTile(const Picture& sheet, int part) {
  // Part 7 is column 2 of row 1: left is 8 + 2 * 328 = 664 and top is 8 + 1 * 270 = 278.
  const int left = Gap + (part % Columns) * (TileWidth + Gap);
  const int top = Gap + (part / Columns) * (TileHeight + LabelHeight + Gap);
  for (int y = 0; y < TileHeight; ++y) {
    // Each source row 1.2 output rows tall, nearest neighbour.
    const uint32_t* source = TileFrames[part] + (y * FrameHeight / TileHeight) * FrameWidth;
    uint32_t* out = sheet.pixels + static_cast<size_t>(top + y) * SheetWidth + left;
    for (int x = 0; x < TileWidth; ++x) out[x] = Tiles[part].filled ? source[x] & 0x00FFFFFF : EmptyTile;
  }
  char label[48];
  if (part == 0) {
    std::snprintf(label, sizeof label, "INTRO");
  } else if (Tiles[part].filled) {
    std::snprintf(label, sizeof label, "SCENE %d  ORDER %u ROW %u", part, Tiles[part].order, Tiles[part].row);
  } else {
    std::snprintf(label, sizeof label, "SCENE %d  -", part);
  }
  DrawLabel(sheet, left, top + TileHeight + 5, label, LabelScale, LabelColour);
}
}  // namespace

void OfferSheetFrame(const ShowFrame& frame) {
  if (frame.stage == ShowStage::Loading) return;
  if (frame.stage == ShowStage::Intro) {
    const uint64_t score = Brightness(frame.frameBuffer);
    // A tie keeps the earlier frame; the filled test lets even a wholly black first frame in.
    if (!Tiles[0].filled || score > Tiles[0].score) {
      Keep(0, frame);
      Tiles[0].score = score;
    }
    return;
  }
  if (frame.stage != ShowStage::Scenes || !frame.hasPosition) return;
  Tile& tile = Tiles[frame.scene];
  if (tile.final) return;
  const bool plain = OnePlainColour(frame.frameBuffer);
  // A plain frame may fill an empty tile but may not push out an earlier picture.
  if (plain && tile.filled) return;
  // The scene's frame is the first at or after its sheet position that is not one
  // plain colour, so that no flash stands for a scene.
  const TimelineScene& pick = TimelineScenes[frame.scene - 1];
  Keep(frame.scene, frame);
  // Until this turns true, a later frame that is not plain replaces the tile, so a scene cut short
  // still shows its latest picture. With a sheet position of order 5, row 16, a frame at order 5,
  // row 15 is kept for now, and one at order 6, row 0 settles the tile.
  tile.final = !plain && (frame.order > pick.sheetOrder || (frame.order == pick.sheetOrder && frame.row >= pick.sheetRow));
}

void WriteContactSheet(const std::string& path) {
  Picture sheet = MakePicture(SheetWidth, SheetHeight);
  for (size_t i = 0; i < size_t{SheetWidth} * SheetHeight; ++i) sheet.pixels[i] = Background;
  for (int part = 0; part < Parts; ++part) DrawTile(sheet, part);
  WritePng(path.c_str(), sheet);
  FreePicture(&sheet);
}
