/*
 * Renders text with FreeType into coverage masks, reshapes the masks and blends them onto a
 * canvas. The open library and faces are shared by all calls: they are opened at the first line
 * typeset and stay open until CloseTypefaces. A mask owns its pixels and does not depend on the
 * fonts afterwards. Pad, Dilate and Blur return larger masks, so to keep them centred on the
 * unpadded lettering they must be painted further up and left by the margin, the radius or 3 x
 * radius.
 */
#include "typeset.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct FontFile {
  Typeface face;
  const char* path;
  const char* package;
};

// The paths come from the build's configuration, which has checked that they exist.
const FontFile FontFiles[] = {
    {Typeface::Display, VESPER_FONT_DISPLAY, "fonts-urw-base35"},
    {Typeface::Sans, VESPER_FONT_SANS, "fonts-dejavu-core"},
    {Typeface::SansBold, VESPER_FONT_SANS_BOLD, "fonts-dejavu-core"},
};
// Typeface values index Faces, so a new typeface needs a larger count here as well as a row in
// FontFiles.
constexpr int FaceCount = 3;

// Not null means that the fonts are open; both OpenTypefaces and CloseTypefaces go by it.
FT_Library Library = nullptr;
FT_Face Faces[FaceCount] = {};

[[noreturn]] void FontFailure(const FontFile& file, const char* what) {
  std::fprintf(stderr, "make-content: cannot use the font \"%s\" (%s; Debian package %s)\n", file.path, what,
               file.package);
  std::exit(2);
}

FT_Face FaceOf(Typeface face) {
  if (Library == nullptr) OpenTypefaces();
  return Faces[static_cast<int>(face)];
}

}  // namespace

void OpenTypefaces() {
  if (Library != nullptr) return;
  if (FT_Init_FreeType(&Library) != 0) {
    std::fputs("make-content: FreeType cannot start\n", stderr);
    std::exit(2);
  }
  for (const FontFile& file : FontFiles) {
    // Opening the file by hand first gives the system's reason in errno, such as a missing file,
    // which can go into the message.
    FILE* probe = std::fopen(file.path, "rb");
    if (probe == nullptr) FontFailure(file, std::strerror(errno));
    std::fclose(probe);
    if (FT_New_Face(Library, file.path, 0, &Faces[static_cast<int>(file.face)]) != 0) {
      FontFailure(file, "FreeType cannot read it");
    }
  }
}

void CloseTypefaces() {
  if (Library == nullptr) return;
  // Faces belong to the library, so they are released before it. Clearing the pointers and Library
  // lets a later call open everything again.
  for (FT_Face& face : Faces) {
    if (face != nullptr) FT_Done_Face(face);
    face = nullptr;
  }
  FT_Done_FreeType(Library);
  Library = nullptr;
}

Mask MakeMask(int width, int height) {
  Mask mask;
  mask.width = width;
  mask.height = height;
  mask.coverage.assign(static_cast<size_t>(width) * height, 0.0);
  return mask;
}

// Works in two passes because the size of the mask is known only once every glyph has its place.
// FreeType reuses one glyph slot for each load, so the first pass copies each bitmap out of it.
Mask TypesetLine(Typeface which, const char* text, int pixelSize, int tracking) {
  FT_Face face = FaceOf(which);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  // First pass: where each glyph's bitmap lands on a line whose baseline is y = 0.
  struct Placed {
    int x, y;  // top left of the bitmap
    int width, rows;
    std::vector<uint8_t> pixels;
  };
  std::vector<Placed> glyphs;
  long pen = 0;  // 26.6 fixed point
  FT_UInt previous = 0;
  const bool kerning = FT_HAS_KERNING(face);
  // Each byte is taken as one character code from 0 to 255, so a multi-byte UTF-8 character would
  // come out as several glyphs.
  for (const char* at = text; *at != '\0'; ++at) {
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(*at));
    // Index 0 is the font's missing glyph, which takes no part in kerning.
    if (kerning && previous != 0 && index != 0) {
      FT_Vector delta;
      FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
      pen += delta.x;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
      std::fprintf(stderr, "make-content: FreeType cannot draw the letter '%c'\n", *at);
      std::exit(2);
    }
    const FT_GlyphSlot slot = face->glyph;
    Placed placed;
    // Adding 32, half a pixel, rounds to the nearest pixel: a pen at 100 (1.56 pixels) gives 2.
    // The pen itself stays unrounded, so the errors do not add up along the line.
    placed.x = static_cast<int>((pen + 32) >> 6) + slot->bitmap_left;
    // FreeType measures bitmap_top upwards from the baseline while mask rows run downwards, so a
    // letter rising 20 pixels starts at y = -20.
    placed.y = -slot->bitmap_top;
    placed.width = static_cast<int>(slot->bitmap.width);
    placed.rows = static_cast<int>(slot->bitmap.rows);
    for (int r = 0; r < placed.rows; ++r) {
      // The pitch can be larger than the width, so rows are copied one by one without their
      // padding.
      const uint8_t* row = slot->bitmap.buffer + r * slot->bitmap.pitch;
      placed.pixels.insert(placed.pixels.end(), row, row + placed.width);
    }
    glyphs.push_back(std::move(placed));
    pen += slot->advance.x + tracking * 64;
    previous = index;
  }
  // The bounds start inside out, so the first glyph with ink sets all four.
  int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
  for (const Placed& g : glyphs) {
    // Spaces move the pen but have no bitmap, so those at either end do not widen the mask.
    if (g.width == 0 || g.rows == 0) continue;
    left = std::min(left, g.x);
    top = std::min(top, g.y);
    right = std::max(right, g.x + g.width);
    bottom = std::max(bottom, g.y + g.rows);
  }
  // Empty text or text of spaces alone gives one uncovered pixel, never a mask of size 0.
  if (right <= left) return MakeMask(1, 1);
  Mask mask = MakeMask(right - left, bottom - top);
  for (const Placed& g : glyphs) {
    for (int r = 0; r < g.rows; ++r) {
      for (int c = 0; c < g.width; ++c) {
        // Subtracting top and left moves from baseline coordinates to the mask: with top = -20, a
        // glyph starting at y = -15 begins on row 5.
        double& cell = mask.coverage[static_cast<size_t>(g.y + r - top) * mask.width + (g.x + c - left)];
        // Where neighbouring glyphs overlap their coverage adds up, held at 1: 0.7 and 0.6 give 1,
        // not 1.3.
        cell = std::min(1.0, cell + g.pixels[static_cast<size_t>(r) * g.width + c] / 255.0);
      }
    }
  }
  return mask;
}

// Tries each size from maxSize downwards and shrinks the tracking with it in whole pixels: 4 at
// size 40 becomes 2 at size 25. When nothing above 6 fits, the line is returned at size 6 without
// tracking, even if that is still too large.
Mask TypesetToFit(Typeface face, const char* text, int maxWidth, int maxHeight, int maxSize, int tracking) {
  for (int size = maxSize; size > 6; --size) {
    Mask mask = TypesetLine(face, text, size, tracking * size / maxSize);
    if (mask.width <= maxWidth && mask.height <= maxHeight) return mask;
  }
  return TypesetLine(face, text, 6, 0);
}

Mask Pad(const Mask& mask, int margin) {
  Mask padded = MakeMask(mask.width + 2 * margin, mask.height + 2 * margin);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      padded.coverage[static_cast<size_t>(y + margin) * padded.width + x + margin] = mask.At(x, y);
    }
  }
  return padded;
}

Mask Dilate(const Mask& mask, int radius) {
  // Padding first gives the outline room to grow past the old edges.
  const Mask source = Pad(mask, radius);
  Mask grown = MakeMask(source.width, source.height);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      double best = 0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          const double d2 = dx * dx + dy * dy;
          // The half pixel rounds the brush out: radius 1 reaches 2.25 and covers the full 3 x 3
          // square, while radius 2 reaches 6.25, taking in (2, 1) at 5 but not the corner (2, 2)
          // at 8.
          const double reach = (radius + 0.5) * (radius + 0.5);
          if (d2 > reach) continue;
          best = std::max(best, source.At(x + dx, y + dy));
        }
      }
      grown.coverage[static_cast<size_t>(y) * grown.width + x] = best;
    }
  }
  return grown;
}

// Each pass averages along rows and then along columns, which equals a square box at far less
// cost. A pass spreads ink by radius, so three passes need the padding of 3 x radius.
Mask Blur(const Mask& mask, int radius) {
  Mask current = Pad(mask, 3 * radius);
  const int w = current.width, h = current.height;
  std::vector<double> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int axis = 0; axis < 2; ++axis) {
      const int outer = axis == 0 ? h : w, inner = axis == 0 ? w : h;
      for (int o = 0; o < outer; ++o) {
        line.assign(inner, 0.0);
        for (int i = 0; i < inner; ++i) {
          double sum = 0;
          for (int k = -radius; k <= radius; ++k) sum += axis == 0 ? current.At(i + k, o) : current.At(o, i + k);
          // Averages go to line first, because the neighbours still to come must read the old
          // values. The divisor stays the same at the edges, where At gives 0.
          line[i] = sum / (2 * radius + 1);
        }
        for (int i = 0; i < inner; ++i) {
          const size_t at = axis == 0 ? static_cast<size_t>(o) * w + i : static_cast<size_t>(i) * w + o;
          current.coverage[at] = line[i];
        }
      }
    }
  }
  return current;
}

void PaintMask(Canvas& canvas, const Mask& mask, int x, int y, Rgb colour, double opacity) {
  for (int my = 0; my < mask.height; ++my) {
    for (int mx = 0; mx < mask.width; ++mx) Blend(canvas, x + mx, y + my, colour, mask.At(mx, my) * opacity);
  }
}

void PaintMaskGradient(Canvas& canvas, const Mask& mask, int x, int y, Rgb top, Rgb bottom) {
  for (int my = 0; my < mask.height; ++my) {
    // A mask of one row takes the top colour, which also avoids dividing by 0. With 5 rows the mix
    // runs 0, 0.25, 0.5, 0.75, 1.
    const Rgb colour = Mix(top, bottom, mask.height > 1 ? static_cast<double>(my) / (mask.height - 1) : 0);
    for (int mx = 0; mx < mask.width; ++mx) Blend(canvas, x + mx, y + my, colour, mask.At(mx, my));
  }
}

void AddMaskLight(Canvas& canvas, const Mask& mask, int x, int y, Rgb light) {
  for (int my = 0; my < mask.height; ++my) {
    for (int mx = 0; mx < mask.width; ++mx) {
      const double c = mask.At(mx, my);
      if (c > 0) AddLight(canvas, x + mx, y + my, light * c);
    }
  }
}
