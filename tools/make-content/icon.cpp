/*
 * Draws the program's icon from one set of shape constants and colour stops, and writes it as a
 * PNG, an SVG or a C++ header of bytes. The raster path asks for the colour at many points of each
 * pixel and averages them into RGBA bytes, which go to the PNG encoder or are shrunk first for the
 * header. The SVG path prints the same constants, stops and star outline as elements. A change to
 * a shape's constants therefore reaches all the outputs, but a new shape or another painting order
 * must be put into both paths.
 */
#include "icon.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/io_error.h"
#include "canvas.h"

namespace {

constexpr int Size = 256;
constexpr double Centre = Size / 2.0;
constexpr double Pi = 3.14159265358979323846;

// The shapes, in pixels of the 256 x 256 icon.
constexpr double SkyRadius = 120.0;
// The width lies half on each side of the radius, as an SVG stroke does: the ring covers distances
// 89.5 to 94.5, clear of the spike tips at 84 and inside the sky's rim at 120.
constexpr double HaloRadius = 92.0, HaloWidth = 5.0, HaloOpacity = 0.9;
constexpr int Spikes = 12;
static_assert(Spikes % 2 == 0, "a spike points down too, so the star's gradient spans the same height in both files");
constexpr double SpikeRadius = 84.0, InnerRadius = 34.0;

// Offsets run from 0 to 1 and must rise within a table, because Gradient takes the first stop at
// or beyond t.
struct Stop {
  double offset;
  Rgb colour;
};
// The night sky from violet at the centre to night at the rim; the star from gold to coral.
const Stop SkyStops[] = {{0.0, palette::Violet}, {0.6, palette::Indigo}, {1.0, palette::Night}};
const Stop StarStops[] = {{0.0, palette::Gold}, {1.0, palette::Coral}};

// Piecewise linear between the stops, as an SVG gradient is.
template <size_t N>
Rgb Gradient(const Stop (&stops)[N], double t) {
  if (t <= stops[0].offset) return stops[0].colour;
  for (size_t i = 1; i < N; ++i) {
    if (t <= stops[i].offset) {
      // The fraction is the position between the two neighbouring stops: in SkyStops, t = 0.8 lies
      // between 0.6 and 1.0 and gives 0.2 / 0.4 = 0.5. Values outside the table take the colour of
      // the nearest end.
      return Mix(stops[i - 1].colour, stops[i].colour, (t - stops[i - 1].offset) / (stops[i].offset - stops[i - 1].offset));
    }
  }
  return stops[N - 1].colour;
}

struct Point {
  double x, y;
};

// The star's outline, a spike pointing straight up.
std::vector<Point> StarOutline() {
  std::vector<Point> points;
  for (int i = 0; i < 2 * Spikes; ++i) {
    const double radius = i % 2 == 0 ? SpikeRadius : InnerRadius;
    // Each step is 15 degrees, tips at even i and notches at odd i. Since y grows downwards, the
    // cosine is subtracted: i = 0 gives the top tip (128, 44), i = 12 the bottom one (128, 212).
    const double angle = Pi * i / Spikes;
    points.push_back({Centre + radius * std::sin(angle), Centre - radius * std::cos(angle)});
  }
  return points;
}

// Even-odd rule: counts the edges crossed by a ray from the point towards +x, and an odd count
// means inside. j trails i and starts at the last point, so the closing edge is tested too.
bool InsidePolygon(const std::vector<Point>& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    // The first comparison must stay in front: it rejects horizontal edges, for which the division
    // would be by zero. Being strict on one side only, it also counts a corner shared by two edges
    // once when the ray passes through it.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

struct Rgba {
  Rgb colour;
  double alpha;
};

// Source-over blending with colours not multiplied by alpha, hence the division by the resulting
// alpha. The halo at 0.9 over the opaque sky gives alpha 1 and a colour of 0.9 rose plus 0.1 sky.
Rgba Over(Rgba below, Rgb colour, double alpha) {
  const double out = alpha + below.alpha * (1.0 - alpha);
  // Nothing on nothing stays transparent black; the division below would be by zero.
  if (out <= 0.0) return {{0, 0, 0}, 0.0};
  return {(colour * alpha + below.colour * (below.alpha * (1.0 - alpha))) * (1.0 / out), out};
}

// The icon at one point: the sky, the halo over it, the star over both.
Rgba IconAt(const std::vector<Point>& star, double x, double y) {
  const double distance = std::hypot(x - Centre, y - Centre);
  Rgba pixel{{0, 0, 0}, 0.0};
  if (distance <= SkyRadius) pixel = Over(pixel, Gradient(SkyStops, distance / SkyRadius), 1.0);
  if (std::fabs(distance - HaloRadius) <= HaloWidth / 2) pixel = Over(pixel, palette::Rose, HaloOpacity);
  if (InsidePolygon(star, x, y)) {
    // The gradient runs from y = 44 to y = 212, the star's own height, to match the SVG gradient,
    // which spans the polygon's bounding box.
    const double top = Centre - SpikeRadius, bottom = Centre + SpikeRadius;
    pixel = Over(pixel, Gradient(StarStops, (y - top) / (bottom - top)), 1.0);
  }
  return pixel;
}

// Maps 0..1 to 0..255, with 0.5 becoming 128. The clamp comes before the cast because converting
// an out-of-range double to uint8_t is undefined.
uint8_t Byte(double value) {
  const double scaled = std::round(value * 255.0);
  return static_cast<uint8_t>(scaled < 0.0 ? 0.0 : scaled > 255.0 ? 255.0 : scaled);
}

std::string HexColour(Rgb colour) {
  // Seven characters and the terminating zero fill the buffer exactly.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", Byte(colour.r), Byte(colour.g), Byte(colour.b));
  return text;
}

// Each pixel averages 4 x 4 samples, weighting colour by coverage.
std::vector<uint8_t> PaintIcon() {
  const std::vector<Point> star = StarOutline();
  std::vector<uint8_t> rgba(static_cast<size_t>(Size) * Size * 4);
  constexpr int Samples = 4;
  for (int y = 0; y < Size; ++y) {
    for (int x = 0; x < Size; ++x) {
      Rgb sum{0, 0, 0};
      double coverage = 0.0;
      for (int sy = 0; sy < Samples; ++sy) {
        for (int sx = 0; sx < Samples; ++sx) {
          // Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the
          // pixel, so none lies on its border.
          const Rgba sample = IconAt(star, x + (sx + 0.5) / Samples, y + (sy + 0.5) / Samples);
          sum = sum + sample.colour * sample.alpha;
          coverage += sample.alpha;
        }
      }
      uint8_t* pixel = &rgba[(static_cast<size_t>(y) * Size + x) * 4];
      // Dividing by the coverage, not by 16, keeps rim pixels from darkening: with 8 of 16 samples
      // in the sky, the colour is the mean of those 8 and only the alpha drops, to 128.
      const Rgb colour = coverage > 0.0 ? sum * (1.0 / coverage) : Rgb{0, 0, 0};
      pixel[0] = Byte(colour.r);
      pixel[1] = Byte(colour.g);
      pixel[2] = Byte(colour.b);
      pixel[3] = Byte(coverage / (Samples * Samples));
    }
  }
  return rgba;
}

void WriteRgbaPng(const char* fileName, const std::vector<uint8_t>& rgba) {
  std::FILE* file = OpenFileOrFail(fileName, "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so it must be set before the calls
  // below. The null test comes first because png_jmpbuf needs a valid png; a null png leaves info
  // null as well.
  if (info == nullptr || setjmp(png_jmpbuf(png))) FailFile(fileName, "the PNG encoder failed");
  png_init_io(png, file);
  png_set_IHDR(png, info, Size, Size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < Size; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * Size * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  CloseFileOrFail(file, fileName);
}

template <size_t N>
std::string SvgStops(const Stop (&stops)[N]) {
  std::string text;
  for (const Stop& stop : stops) {
    char line[96];
    std::snprintf(line, sizeof line, "      <stop offset=\"%g\" stop-color=\"%s\"/>\n", stop.offset,
                  HexColour(stop.colour).c_str());
    text += line;
  }
  return text;
}

// Elements are painted in document order, so sky, halo and star must follow one another as in
// IconAt.
std::string IconSvg() {
  // Holds one formatted piece at a time. snprintf cuts what goes past 255 characters, so a longer
  // element needs a larger buffer.
  char line[256];
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
      "  <title>Vesper</title>\n"
      "  <defs>\n";
  // Gradients in the units of the shape they fill: the sky's circle, and the star, whose
  // outline reaches from the top spike to the bottom one.
  svg += "    <radialGradient id=\"sky\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\">\n" + SvgStops(SkyStops) +
         "    </radialGradient>\n";
  svg += "    <linearGradient id=\"star\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n" + SvgStops(StarStops) +
         "    </linearGradient>\n  </defs>\n";
  std::snprintf(line, sizeof line, "  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"url(#sky)\"/>\n", Centre, Centre,
                SkyRadius);
  svg += line;
  std::snprintf(line, sizeof line,
                "  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"none\" stroke=\"%s\" stroke-opacity=\"%g\" "
                "stroke-width=\"%g\"/>\n",
                Centre, Centre, HaloRadius, HexColour(palette::Rose).c_str(), HaloOpacity, HaloWidth);
  svg += line;
  svg += "  <polygon fill=\"url(#star)\" points=\"";
  const std::vector<Point> star = StarOutline();
  for (size_t i = 0; i < star.size(); ++i) {
    std::snprintf(line, sizeof line, "%s%.2f,%.2f", i == 0 ? "" : " ", star[i].x, star[i].y);
    svg += line;
  }
  svg += "\"/>\n</svg>\n";
  return svg;
}

// Each pixel of the small icon averages Size / small x Size / small pixels of the large
// one, colour weighted by coverage, as the large one averages its samples.
std::vector<uint8_t> ShrinkIcon(const std::vector<uint8_t>& rgba, int small) {
  // small must divide Size: 64 gives blocks of 4 x 4, whereas 100 would give blocks of 2 and leave
  // out the pixels beyond 200.
  const int block = Size / small;
  std::vector<uint8_t> out(static_cast<size_t>(small) * small * 4);
  for (int y = 0; y < small; ++y) {
    for (int x = 0; x < small; ++x) {
      double sum[3] = {0, 0, 0}, coverage = 0;
      for (int by = 0; by < block; ++by) {
        for (int bx = 0; bx < block; ++bx) {
          const uint8_t* pixel = &rgba[(static_cast<size_t>(y * block + by) * Size + x * block + bx) * 4];
          for (int c = 0; c < 3; ++c) sum[c] += pixel[c] * (pixel[3] / 255.0);
          coverage += pixel[3] / 255.0;
        }
      }
      uint8_t* pixel = &out[(static_cast<size_t>(y) * small + x) * 4];
      // sum / coverage is a mean on the 0..255 scale, so it is divided by 255 again for Byte,
      // which expects 0..1. A fully transparent block becomes black.
      for (int c = 0; c < 3; ++c) pixel[c] = Byte(coverage > 0 ? sum[c] / coverage / 255.0 : 0.0);
      pixel[3] = Byte(coverage / (block * block));
    }
  }
  return out;
}

}  // namespace

// The 64 in the text below is written out and doesn't follow Small, so the two must change
// together.
void WriteIconPixels(const char* headerFile) {
  constexpr int Small = 64;
  const std::vector<uint8_t> rgba = ShrinkIcon(PaintIcon(), Small);
  std::string text =
      "// Made by make-content --icon-pixels: the program's icon for its window, 64 x 64\n"
      "// pixels of 4 bytes (red, green, blue, alpha), rows top to bottom.\n"
      "#pragma once\n#include <cstdint>\n\ninline constexpr int ShowIconSize = 64;\n"
      "inline constexpr uint8_t ShowIconRgba[] = {\n";
  for (size_t i = 0; i < rgba.size(); ++i) {
    char number[8];
    // Sixteen numbers, or four pixels, go on each line. The longest piece, "255," with a line
    // break, takes five characters and the terminator.
    std::snprintf(number, sizeof number, "%u,%s", rgba[i], i % 16 == 15 ? "\n" : "");
    text += number;
  }
  text += "};\n";
  WriteWholeFileOrFail(headerFile, text.data(), text.size());
}

// The PNG comes first, so a failure there ends the program before the SVG is touched.
void WriteIcon(const char* pngFile, const char* svgFile) {
  WriteRgbaPng(pngFile, PaintIcon());
  const std::string svg = IconSvg();
  WriteWholeFileOrFail(svgFile, svg.data(), svg.size());
}
