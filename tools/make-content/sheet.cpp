#include "sheet.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/show_table.h"
#include "base/frame_buffer.h"
#include "canvas.h"
#include "content.h"
#include "formats/png_writer.h"
#include "formats/tga_reader.h"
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
  void Next(int width, int height) {
    if (x + width > SheetWidth - Margin) {
      x = Margin;
      y += rowHeight;
      rowHeight = 0;
    }
    rowHeight = std::max(rowHeight, height);
  }
};

}  // namespace

void DrawContactSheet(const std::string& pngFile) {
  std::error_code error;
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path(error) / ("make-content-sheet-" + std::to_string(getpid()));
  WriteContent(scratch.string());

  // Pictures first, then one strip per scene camera; the height is known after layout.
  constexpr int StripFrames = 7;
  int scenesHeight = 0;
  for (const SceneEntry& entry : SceneEntries()) scenesHeight += entry.cameras * (100 + LabelHeight + 6) + 28;
  Canvas sheet = MakeCanvas(SheetWidth, 2300 + scenesHeight, Paper);
  Label(sheet, "Vesper: every picture and texture of the datafile, and every scene through its cameras", Margin, 12,
        15, Heading);

  Flow flow;
  flow.y = 44;
  // The pictures, then the textures from a new row.
  for (int pass = 0; pass < 2; ++pass) {
  for (const PictureEntry& entry : PictureEntries()) {
    const std::string file = (scratch / entry.name).string();
    Picture picture = LoadTga(file.c_str());
    const bool isTexture = picture.width == 256 && picture.height == 256;
    if (isTexture != (pass == 1)) {
      FreePicture(&picture);
      continue;
    }
    const int step = 2;
    const int w = picture.width / step, h = picture.height / step;
    const int boxWidth = std::max(w, 150) + 12;
    flow.Next(boxWidth, h + LabelHeight + 12);
    // Keyed pictures sit on a check pattern so that their see-through black shows.
    if (entry.keyed) {
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          sheet.At(flow.x + x, flow.y + y) = ((x / 8 + y / 8) % 2) ? Rgb{0.25, 0.25, 0.3} : Rgb{0.18, 0.18, 0.22};
        }
      }
      Canvas keyed = MakeCanvas(w, h, Paper);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint32_t p = picture.pixels[(y * step) * picture.width + x * step];
          if (p != 0) sheet.At(flow.x + x, flow.y + y) = Hex(p & 0xFFFFFF);
        }
      }
    } else if (ShownTurned(entry.name, picture)) {
      // Stored turned by half a turn for the rotation-zoom: shown as the screen shows it at angle 0.
      std::vector<uint32_t> upright(picture.pixels, picture.pixels + size_t{picture.width} * picture.height);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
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
    flow.x += boxWidth;
    FreePicture(&picture);
  }
    flow.y += flow.rowHeight + 10;
    flow.x = Margin;
    flow.rowHeight = 0;
  }
  int y = flow.y + flow.rowHeight + 16;

  for (const SceneEntry& entry : SceneEntries()) {
    Scene& scene = SheetScene;
    const std::string file = (scratch / entry.name).string();
    if (!BuildScene(scene, file.c_str())) {
      std::fprintf(stderr, "make-content: \"%s\" gives no scene\n", file.c_str());
      std::exit(1);
    }
    for (const auto& [slot, name] : entry.textures) {
      LoadSceneTexture(scene, (scratch / name).string().c_str(), static_cast<uint8_t>(slot));
    }
    scene.wobbleOn = entry.wobble;
    scene.glowOn = entry.glow;
    Label(sheet, entry.name, Margin, y + 4, 13, Heading);
    y += 26;
    for (int camera = 0; camera < entry.cameras; ++camera) {
      for (int n = 0; n < StripFrames; ++n) {
        const int frame = entry.lastFrame * n / (StripFrames - 1);
        FillFrame(0);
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
  sheet.height = std::min(sheet.height, y + Margin);
  sheet.pixels.resize(static_cast<size_t>(sheet.width) * sheet.height);
  Picture picture = ToPicture(sheet);
  WritePng(pngFile.c_str(), picture);
  FreePicture(&picture);
  std::filesystem::remove_all(scratch, error);
}
