/*
 * Draws one large PNG with the made pictures and textures at the top and, below them, a strip of
 * frames for each scene and camera. DrawContactSheet makes the pictures, lays them out with Flow,
 * renders the scenes, crops the canvas to the height used and writes it. The picture list runs
 * parallel to PictureEntries(), so an index found in one serves for the other. Scenes are built
 * one after another in a shared Scene and rendered into the global FrameBuffer, which is copied to
 * the sheet before the next frame overwrites it.
 */
#include "sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/show_table.h"
#include "base/frame_buffer.h"
#include "canvas.h"
#include "content.h"
#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "formats/png_writer.h"
#include "scene/glow_swirl.h"
#include "scene/scene_build.h"
#include "scene/scene_render.h"
#include "typeset.h"

namespace {

constexpr int Margin = 16;
constexpr int SheetWidth = 1360;
constexpr int LabelHeight = 16;
const Rgb Paper = {0.09, 0.08, 0.12};
const Rgb Ink = {0.85, 0.85, 0.9};
const Rgb Heading = {1.0, 0.80, 0.45};

// Reused for each scene entry, so ReleaseScene has to run before the next build.
Scene SheetScene;

// A picture's pixels into the canvas at (x, y), every `step`-th pixel averaged over step x step.
void Place(Canvas& sheet, const uint32_t* pixels, int width, int height, int x, int y, int step) {
  for (int py = 0; py < height / step; ++py) {
    for (int px = 0; px < width / step; ++px) {
      double r = 0, g = 0, b = 0;
      for (int dy = 0; dy < step; ++dy) {
        for (int dx = 0; dx < step; ++dx) {
          const uint32_t p = pixels[(py * step + dy) * width + px * step + dx];
          r += (p >> 16) & 255;
          g += (p >> 8) & 255;
          b += p & 255;
        }
      }
      // Turns the sums into averages from 0 to 1: at step 2, four white pixels sum to 1020 per
      // channel, and n is 255 * 4 = 1020.
      const double n = 255.0 * step * step;
      if (sheet.Inside(x + px, y + py)) sheet.At(x + px, y + py) = {r / n, g / n, b / n};
    }
  }
}

// Scene 13's words: full-screen pictures the rotation-zoom turns by half a turn.
bool ShownTurned(const std::string& name, const Picture& picture) {
  const DatafileEntry* entry = FindDatafileEntry(name.c_str());
  return entry != nullptr && entry->reader == EntryReader::Picture && entry->slot >= PictureWords0 &&
         entry->slot <= PictureWords3 && picture.width == FrameWidth && picture.height == FrameHeight;
}

void Label(Canvas& sheet, const std::string& text, int x, int y, int size, Rgb colour) {
  const Mask mask = TypesetLine(Typeface::Sans, text.c_str(), size, 0);
  PaintMask(sheet, mask, x, y, colour);
}

// Lays out boxes of a fixed size in rows across the sheet.
struct Flow {
  int x = Margin, y = 0, rowHeight = 0;
  // Call it before drawing a box; the caller then adds the width to x itself. The right limit is
  // 1360 - 16 = 1344, so a box of 172 at x = 1200 would end at 1372 and starts a new row instead,
  // below the tallest box of the old one.
  void Next(int width, int height) {
    if (x + width > SheetWidth - Margin) {
      x = Margin;
      y += rowHeight;
      rowHeight = 0;
    }
    rowHeight = std::max(rowHeight, height);
  }
};

constexpr int StripFrames = 7;

// Every picture and texture as make-content writes it, in the order of PictureEntries().
std::vector<Picture> MakeAllPictures() {
  std::vector<Picture> pictures;
  for (const PictureEntry& entry : PictureEntries()) pictures.push_back(ToPicture(entry.make(), entry.keyed ? 24 : 0));
  return pictures;
}

// Relies on the list being in the order of PictureEntries(). An unknown name ends the program, so
// callers need no check; the reference points into the caller's list.
const Picture& PictureNamed(const std::vector<Picture>& pictures, const std::string& name) {
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (PictureEntries()[i].name == name) return pictures[i];
  }
  std::fprintf(stderr, "make-content: no picture \"%s\" is made\n", name.c_str());
  std::exit(1);
}

// Gives a scene a pixel buffer of its own, apart from the listed picture, which DrawContactSheet
// frees at the end.
Picture CopyOf(const Picture& picture) {
  Picture copy = MakePicture(picture.width, picture.height);
  std::copy(picture.pixels, picture.pixels + size_t{picture.width} * picture.height, copy.pixels);
  return copy;
}

// One labelled box, halved; keyed pictures sit on a check pattern so that their see-through black shows.
void DrawPictureBox(Canvas& sheet, const Flow& flow, const PictureEntry& entry, const Picture& picture) {
  const int step = 2;
  const int w = picture.width / step, h = picture.height / step;
  if (entry.keyed) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Takes one pixel of each 2 x 2 block unaveraged: a blend with zero pixels would darken
        // the edges and blur which pixels are see-through.
        const uint32_t p = picture.pixels[(y * step) * picture.width + x * step];
        const Rgb check = ((x / 8 + y / 8) % 2) ? Rgb{0.25, 0.25, 0.3} : Rgb{0.18, 0.18, 0.22};
        sheet.At(flow.x + x, flow.y + y) = p != 0 ? Hex(p & 0xFFFFFF) : check;
      }
    }
  } else if (ShownTurned(entry.name, picture)) {
    // Stored turned by half a turn for the rotation-zoom: shown as the screen shows it at angle 0.
    std::vector<uint32_t> upright(picture.pixels, picture.pixels + size_t{picture.width} * picture.height);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        // The modulo keeps row 0 and column 0 in place: at a width of 4, columns 0, 1, 2, 3 read
        // from 0, 3, 2, 1.
        upright[size_t(y) * picture.width + x] =
            picture.pixels[size_t((picture.height - y) % picture.height) * picture.width + (picture.width - x) % picture.width];
      }
    }
    Place(sheet, upright.data(), picture.width, picture.height, flow.x, flow.y, step);
  } else {
    Place(sheet, picture.pixels, picture.width, picture.height, flow.x, flow.y, step);
  }
  Label(sheet, entry.name + "  " + std::to_string(picture.width) + "x" + std::to_string(picture.height), flow.x,
        flow.y + h + 3, 10, Ink);
}

// The pictures, then the textures from a new row; returns the first row below them.
int DrawPictures(Canvas& sheet, int top, const std::vector<Picture>& pictures) {
  Flow flow;
  flow.y = top;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < pictures.size(); ++i) {
      const Picture& picture = pictures[i];
      const bool isTexture = picture.width == 256 && picture.height == 256;
      if (isTexture != (pass == 1)) continue;
      // At least 150 wide to leave room for the label: a 256 texture halves to 128 but takes 162
      // with the gap.
      const int boxWidth = std::max(picture.width / 2, 150) + 12;
      flow.Next(boxWidth, picture.height / 2 + LabelHeight + 12);
      DrawPictureBox(sheet, flow, PictureEntries()[i], picture);
      flow.x += boxWidth;
    }
    // Flow.Next adds the row height just when it wraps, so the last row of a pass is closed here.
    flow.y += flow.rowHeight + 10;
    flow.x = Margin;
    flow.rowHeight = 0;
  }
  return flow.y + flow.rowHeight + 16;
}

// Every scene through each camera, a strip of frames from 0 to its last; returns the row below.
int DrawSceneStrips(Canvas& sheet, int top, const std::vector<Picture>& pictures) {
  int y = top;
  for (const SceneEntry& entry : SceneEntries()) {
    Scene& scene = SheetScene;
    Model* model = entry.make();
    // The scene is built from the encoded bytes, not from the model, which can therefore be
    // released right after encoding.
    const std::vector<uint8_t> bytes = EncodeModel(*model);
    ReleaseModel(model);
    if (!BuildSceneFromMemory(scene, bytes.data(), bytes.size(), entry.name.c_str())) {
      std::fprintf(stderr, "make-content: \"%s\" gives no scene\n", entry.name.c_str());
      std::exit(1);
    }
    for (const auto& [slot, name] : entry.textures) {
      SetSceneTexture(scene, CopyOf(PictureNamed(pictures, name)), static_cast<uint8_t>(slot));
    }
    scene.wobbleOn = entry.wobble;
    scene.glowOn = entry.glow;
    Label(sheet, entry.name, Margin, y + 4, 13, Heading);
    y += 26;
    for (int camera = 0; camera < entry.cameras; ++camera) {
      for (int n = 0; n < StripFrames; ++n) {
        // Multiplying before dividing makes the strip end exactly on lastFrame: 100 gives 0, 16,
        // 33, 50, 66, 83, 100.
        const int frame = entry.lastFrame * n / (StripFrames - 1);
        FillFrame(0);
        // Wraps at 256: frame 300 gives phase 44.
        scene.wobblePhase = static_cast<uint8_t>(frame);
        if (entry.glow) {
          LastGlowPoint = GlowPointCount - 1;
          PlaceSwirlingGlowPoints(frame);
        }
        RenderScene(scene, static_cast<uint16_t>(camera), static_cast<uint16_t>(frame), FrameBuffer);
        Place(sheet, FrameBuffer, FrameWidth, FrameHeight, Margin + n * 164, y, 2);
        Label(sheet, "camera " + std::to_string(camera) + ", frame " + std::to_string(frame), Margin + n * 164,
              y + 103, 10, Ink);
      }
      y += 100 + LabelHeight + 6;
    }
    ReleaseScene(scene);
  }
  return y;
}

}  // namespace

void DrawContactSheet(const std::string& pngFile) {
  std::vector<Picture> pictures = MakeAllPictures();
  int scenesHeight = 0;
  // Follows the row pitch of DrawSceneStrips, 122 per camera, with 28 per scene against the 26
  // used there.
  for (const SceneEntry& entry : SceneEntries()) scenesHeight += entry.cameras * (100 + LabelHeight + 6) + 28;
  Canvas sheet = MakeCanvas(SheetWidth, 2300 + scenesHeight, Paper);
  Label(sheet, "Vesper: every picture and texture of the datafile, and every scene through its cameras", Margin, 12,
        15, Heading);
  const int picturesEnd = DrawPictures(sheet, 44, pictures);
  const int end = DrawSceneStrips(sheet, picturesEnd, pictures);
  // The strips copy their textures from this list, so it is freed after them.
  for (Picture& picture : pictures) FreePicture(&picture);
  // Crops the spare rows at the bottom; min keeps the height within the canvas that was allocated.
  sheet.height = std::min(sheet.height, end + Margin);
  sheet.pixels.resize(static_cast<size_t>(sheet.width) * sheet.height);
  Picture picture = ToPicture(sheet);
  WritePng(pngFile.c_str(), picture);
  FreePicture(&picture);
}
