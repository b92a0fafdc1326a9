/*
 * Keeps a table of effects, each with its parameter defaults and a draw function, and runs the one
 * a command names. The chosen entry and the command make a Parameters object, which refuses names
 * the entry lacks; the draw function then reads its values by name, narrows them to the argument
 * types, checks ranges and picture sizes, and calls the drawing code. Results land in global
 * buffers, and each draw function returns the one to write out. Callers must clear those buffers
 * first, because nothing here does. The help text is printed from the same table, so it shows the
 * defaults that are used.
 */
#include "fx_effects.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/frame_buffer.h"
#include "fx/blits.h"
#include "fx/polar_pattern.h"
#include "fx/ray_casters.h"
#include "fx/ring_interference.h"
#include "fx/ripple.h"
#include "fx/roto_zoom.h"
#include "fx/sine_warp.h"
#include "fx/warp_grid.h"
#include "fx/lookup_tables.h"

namespace {

// The default is text in the syntax of a command-line value, such as "0,0,0" or "0xFFFFFFFF",
// because it goes through the same parsers as a given value.
struct ParameterInfo {
  const char* name;
  const char* defaultValue;
  const char* meaning;
};

// The parameter values of one run, each looked up by name with its default.
class Parameters;

// Each name that draw looks up must be listed in parameters, spelled the same: an omitted value
// falls back to the entry found there.
struct EffectInfo {
  const char* name;
  const char* summary;
  std::vector<ParameterInfo> parameters;
  const uint32_t* (*draw)(const Parameters&, const FxInputs&);
};

// Numbers are parsed when a draw function asks for them, not on construction, so a malformed value
// is met only at its lookup.
class Parameters {
 public:
  Parameters(const EffectInfo& effect, const FxCommand& command) : effect_(effect) {
    for (const auto& given : command.parameters) {
      // An unknown name ends the tool here, before anything is drawn.
      if (Find(given.first) == nullptr) {
        FailUsage("effect " + std::string(effect.name) + " has no parameter " + given.first +
                  " (see vesper-fx --help)");
      }
      // If the list held a name twice, the later value would replace the earlier one.
      values_[given.first] = given.second;
    }
  }
  std::string Text(const char* name) const {
    const auto at = values_.find(name);
    // A value that was given counts even when it is empty text; the default stands in only for a
    // name that is absent from the command.
    return at != values_.end() ? at->second : Find(name)->defaultValue;
  }
  int64_t Integer(const char* name) const { return ParseInteger(name, Text(name)); }
  std::vector<int64_t> Integers(const char* name, size_t count) const {
    return ParseIntegerList(name, Text(name), count);
  }
  Vector3 Vector(const char* name) const {
    // The count of 3 passed to the parser is what the three indexed reads below rely on.
    const std::vector<float> v = ParseFloatList(name, Text(name), 3);
    return MakeVector(v[0], v[1], v[2]);
  }

 private:
  // Compares text, not pointers, and returns a pointer into the effect's own list, or null for a
  // name the effect lacks.
  const ParameterInfo* Find(const std::string& name) const {
    for (const ParameterInfo& p : effect_.parameters) {
      if (name == p.name) return &p;
    }
    return nullptr;
  }
  // Held by reference, so the effect must outlive this object; entries of the static table in
  // Effects() do.
  const EffectInfo& effect_;
  std::map<std::string, std::string> values_;
};

// Integers are reduced to the argument's type as a call would: the low bits.
uint8_t Byte(int64_t v) { return static_cast<uint8_t>(v); }
// For example, 70000 becomes 4464 and -1 becomes 65535.
uint16_t Word(int64_t v) { return static_cast<uint16_t>(v); }
// For example, 40000 becomes -25536, while -20 stays -20.
int16_t SignedWord(int64_t v) { return static_cast<int16_t>(v); }
uint32_t Long(int64_t v) { return static_cast<uint32_t>(v); }

// Matters most for effects that are handed only a pixel pointer, such as RotoZoom and
// RippleDistort: they get no width or height, so the size has to be settled before the call.
void RequireSize(const Picture& picture, int width, int height, const char* what) {
  if (picture.width != width || picture.height != height) {
    FailUsage(std::string(what) + " must be " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels, not " + std::to_string(picture.width) + " x " + std::to_string(picture.height));
  }
}

// Sees the coordinates after their reduction to 16 bits: -1 arrives as 65535 and is refused, 65546
// arrives as 10 and passes. Being unsigned, they need no lower bound, and the message shows the
// reduced numbers.
void CentreOnScreen(const char* name, uint16_t x, uint16_t y) {
  if (x >= FrameWidth || y >= FrameHeight) {
    FailUsage(std::string(name) + "=" + std::to_string(x) + "," + std::to_string(y) +
              " is off the screen (x below 320, y below 200)");
  }
}

// Shared by the two blits that differ only in the function called and in the name of their last
// parameter.
const uint32_t* DrawBlit(void (*blit)(const Picture&, int16_t, int16_t, uint16_t), const char* parameter,
                         const Parameters& p, const FxInputs& in) {
  blit(in.picture, SignedWord(p.Integer("x")), SignedWord(p.Integer("y")), Word(p.Integer(parameter)));
  return FrameBuffer;
}

const uint32_t* DrawScaled(const Parameters& p, const FxInputs& in) { return DrawBlit(BlitScaled, "brightness", p, in); }
const uint32_t* DrawAdditive(const Parameters& p, const FxInputs& in) { return DrawBlit(BlitAdditive, "addend", p, in); }

const uint32_t* DrawKeyed(const Parameters& p, const FxInputs& in) {
  BlitKeyed(in.picture, SignedWord(p.Integer("x")), SignedWord(p.Integer("y")), Long(p.Integer("key")));
  return FrameBuffer;
}

const uint32_t* DrawHLine(const Parameters& p, const FxInputs&) {
  HLine(Word(p.Integer("y")), Word(p.Integer("x")), Word(p.Integer("n")), Long(p.Integer("value")));
  return FrameBuffer;
}

const uint32_t* DrawBlur(const Parameters& p, const FxInputs& in) {
  const int64_t passes = p.Integer("passes");
  // The range is checked on the full 64-bit value, so the cast to int below cannot change it:
  // 4294967297 is refused instead of turning into 1 pass.
  if (passes < 0 || passes > 1000) FailUsage("passes must be 0 to 1000");
  RequireSize(in.picture, FrameWidth, FrameHeight, "the --in picture of blur");
  // Copies the picture exactly, although key 0 leaves out pixels of value 0: the frame was cleared
  // to 0, so the places left out already hold the right value.
  BlitKeyed(in.picture, 0, 0, 0);
  BlurRowsRepeated(static_cast<int>(passes));
  return FrameBuffer;
}

const uint32_t* DrawRotoZoom(const Parameters& p, const FxInputs& in) {
  const uint8_t zoom = Byte(p.Integer("zoom"));
  // Tested after the reduction to a byte, so 256 is refused as 0, while 320 passes as 64.
  if (zoom == 0) FailUsage("zoom must be 1 to 255 (taken modulo 256): zoom 0 divides by zero");
  RequireSize(in.picture, FrameWidth, FrameHeight, "the --in picture of rotozoom");
  RotoZoom(in.picture.pixels, Byte(p.Integer("angle")), zoom);
  return FrameBuffer;
}

// Starts from the identity, so the matrix holds the rotation alone; the eye position goes to the
// casters separately.
Matrix4 EyeMatrix(const Parameters& p) { return MatRotateXYZ(MatIdentity(), p.Vector("angles")); }

void RequireTexture(const FxInputs& in, const char* effect) {
  // The joined string is a temporary that lives until the whole call ends, so its c_str() stays
  // valid while RequireSize uses it.
  RequireSize(in.texture, 256, 256, (std::string("the --texture of ") + effect).c_str());
}

// WarpGrid is global. Zeroing it first means that a cell the next step does not write holds zeros
// and no older contents.
void ClearWarpGrid() {
  for (WarpCell& cell : WarpGrid) cell = WarpCell{0, 0, 0, 0};
}

const uint32_t* DrawTunnel(const Parameters& p, const FxInputs& in) {
  RequireTexture(in, "tunnel");
  ClearWarpGrid();
  // The caster gets no texture and RenderWarpGrid gets no eye: the global WarpGrid carries the
  // result from one to the other, so the order clear, cast, render must stay.
  CastTunnelGrid(p.Vector("eye"), EyeMatrix(p));
  RenderWarpGrid(in.texture);
  return FrameBuffer;
}

const uint32_t* DrawPlane(const Parameters& p, const FxInputs& in) {
  RequireTexture(in, "plane");
  ClearWarpGrid();
  CastPlaneGrid(p.Vector("eye"), EyeMatrix(p));
  RenderWarpGrid(in.texture);
  return FrameBuffer;
}

const uint32_t* DrawSineWarp(const Parameters& p, const FxInputs& in) {
  RequireTexture(in, "sinewarp");
  ClearWarpGrid();
  const uint8_t shade = Byte(p.Integer("shade"));
  // Has to come after ClearWarpGrid, which would reset the shade to 0, and before RenderWarpGrid,
  // which draws from the grid.
  for (WarpCell& cell : WarpGrid) cell.shade = shade;
  SineWarpGrid(Long(p.Integer("k1")), Long(p.Integer("k2")));
  RenderWarpGrid(in.texture);
  return FrameBuffer;
}

// Rings and bands differ only in the table and in which mask state inverts the picture. All checks
// come before the first drawing call.
const uint32_t* DrawInterference(const Parameters& p, const FxInputs& in, const uint8_t* table, MaskSense sense,
                                 const char* effect) {
  const std::vector<int64_t> c1 = p.Integers("c1", 2), c2 = p.Integers("c2", 2);
  CentreOnScreen("c1", Word(c1[0]), Word(c1[1]));
  CentreOnScreen("c2", Word(c2[0]), Word(c2[1]));
  RequireSize(in.picture, FrameWidth, FrameHeight, (std::string("the --in picture of ") + effect).c_str());
  RingInterference(table, Word(c1[0]), Word(c1[1]), Word(c2[0]), Word(c2[1]));
  // Takes no mask argument: it works on what RingInterference has just left in shared storage, so
  // the two calls cannot be swapped.
  InvertByMask(in.picture.pixels, sense);
  return FrameBuffer;
}

const uint32_t* DrawRings(const Parameters& p, const FxInputs& in) {
  return DrawInterference(p, in, RingTable, MaskSense::InvertWhereSet, "rings");
}
const uint32_t* DrawBands(const Parameters& p, const FxInputs& in) {
  return DrawInterference(p, in, BandTable, MaskSense::InvertWhereClear, "bands");
}

const uint32_t* DrawRipple(const Parameters& p, const FxInputs& in) {
  RequireSize(in.picture, FrameWidth, FrameHeight, "the --in picture of ripple");
  RippleDistort(in.picture.pixels, Byte(p.Integer("a")), Byte(p.Integer("b")), Byte(p.Integer("c")));
  // The one effect whose result is in the work buffer; returning FrameBuffer here would write out
  // the wrong picture.
  return WorkBuffer;
}

const uint32_t* DrawPolar(const Parameters& p, const FxInputs& in) {
  RequireTexture(in, "polar");
  const std::vector<int64_t> v = p.Integers("points", 8);
  PolarPoint points[4];
  for (int k = 0; k < 4; ++k) {
    // The eight numbers are taken in pairs: with the defaults, k = 1 reads items 2 and 3 and gives
    // the point (224, 164).
    points[k] = PolarPoint{Byte(v[2 * k]), Byte(v[2 * k + 1])};
    // Checks the reduced byte, and 200 itself is allowed: 201 is refused, but 256 has become 0 and
    // passes.
    if (points[k].y > 200) {
      FailUsage("points: y = " + std::to_string(points[k].y) + " is past the polar table (y at most 200)");
    }
  }
  PolarPattern(points, Byte(p.Integer("offset")), in.texture);
  return FrameBuffer;
}

// Built once, on the first call, and kept until the program ends, so references to its entries
// stay valid. To add an effect, add a row here with its draw function; lookup and help both walk
// this table, and help prints it in this order.
const std::vector<EffectInfo>& Effects() {
  static const std::vector<EffectInfo> effects = {
      {"scaled", "the --in picture at (x, y), each channel x brightness / 256",
       {{"x", "0", "left edge, signed 16-bit"}, {"y", "0", "top edge, signed 16-bit"},
        {"brightness", "255", "unsigned 16-bit"}},
       DrawScaled},
      {"additive", "the --in picture at (x, y), addend added to each channel, at most 255",
       {{"x", "0", "left edge, signed 16-bit"}, {"y", "0", "top edge, signed 16-bit"},
        {"addend", "64", "unsigned 16-bit"}},
       DrawAdditive},
      {"keyed", "the --in picture at (x, y) without its pixels equal to key",
       {{"x", "0", "left edge, signed 16-bit"}, {"y", "0", "top edge, signed 16-bit"},
        {"key", "0", "32-bit pixel value"}},
       DrawKeyed},
      {"hline", "pixels x to x + n - 1 of row y set to value",
       {{"y", "100", "row"}, {"x", "0", "first column"}, {"n", "320", "length"},
        {"value", "0xFFFFFFFF", "32-bit pixel value"}},
       DrawHLine},
      {"blur", "the 320 x 200 --in picture copied (key 0), then blurred to the right",
       {{"passes", "1", "number of passes, 0 to 1000"}}, DrawBlur},
      {"rotozoom", "the 320 x 200 --in picture turned about the centre and scaled",
       {{"angle", "0", "256 steps a turn; 0 shows the picture upside down"},
        {"zoom", "64", "1 to 255; 64 is the picture's own size"}},
       DrawRotoZoom},
      {"tunnel", "the 256 x 256 --texture on a cylinder round the z axis",
       {{"eye", "0,0,0", "eye position x,y,z"}, {"angles", "0,0,0", "eye angles x,y,z in radians"}}, DrawTunnel},
      {"plane", "the 256 x 256 --texture on the plane y = 10",
       {{"eye", "0,0,0", "eye position x,y,z"}, {"angles", "0,0,0", "eye angles x,y,z in radians"}}, DrawPlane},
      {"sinewarp", "the 256 x 256 --texture on the sine-warped grid",
       {{"k1", "0", "first phase, unsigned 32-bit"}, {"k2", "0", "second phase, unsigned 32-bit"},
        {"shade", "255", "shade of every grid point"}},
       DrawSineWarp},
      {"rings", "ring interference of two centres over the 320 x 200 --in picture (inverted where set)",
       {{"c1", "100,60", "first centre x,y"}, {"c2", "220,140", "second centre x,y"}}, DrawRings},
      {"bands", "band interference of two centres over the 320 x 200 --in picture (inverted where clear)",
       {{"c1", "100,60", "first centre x,y"}, {"c2", "220,140", "second centre x,y"}}, DrawBands},
      {"ripple", "the 320 x 200 --in picture through rippled glass (written from the work buffer)",
       {{"a", "0", "wave origin x, byte"}, {"b", "0", "wave origin y, byte"},
        {"c", "230", "wave density: WaveTable index"}},
       DrawRipple},
      {"polar", "the 256 x 256 --texture by summed distances and directions to four centres",
       {{"points", "96,36,224,164,150,90,200,40", "four points x,y (bytes; y at most 200)"},
        {"offset", "0", "added to the distance sum, byte"}},
       DrawPolar},
  };
  return effects;
}

}  // namespace

void PrintFxHelp() {
  std::printf(
      "usage: vesper-fx EFFECT [NAME=VALUE ...] [--in PICTURE.tga] [--texture TEXTURE.tga] -o OUT.png|OUT.raw\n"
      "Draws one effect into a frame buffer cleared to 0 and writes it as a PNG or as the raw\n"
      "256000 bytes of the frame buffer. Integers are decimal or 0x hex and keep the low bits\n"
      "of their argument's type; without --in or --texture a built-in test pattern is used.\n"
      "\n"
      "  --in PICTURE.tga       the picture an effect draws (24-bit uncompressed TGA)\n"
      "  --texture TEXTURE.tga  the texture of the warp-grid and polar effects\n"
      "  -o OUT                 OUT.png, or OUT.raw for the 256000 frame-buffer bytes\n"
      "  --help                 print this and end\n"
      "  --version              print the version and end\n"
      "\n"
      "effects:\n");
  for (const EffectInfo& effect : Effects()) {
    std::printf("  %s: %s\n", effect.name, effect.summary);
    for (const ParameterInfo& p : effect.parameters) {
      std::printf("      %s=%s\t%s\n", p.name, p.defaultValue, p.meaning);
    }
  }
  std::printf(
      "\n"
      "Refused: unknown effects and parameters, a parameter given twice, values that are\n"
      "not numbers, a zoom of 0, centres off the screen, polar points past the table, a\n"
      "picture or texture of the wrong size for its effect, an output that is not .png\n"
      "or .raw.\n"
      "\n"
      "Exit status: 0 the picture is written; 1 a refused call; 2 a file step failed (a\n"
      "picture that cannot be read, an output that cannot be written).\n");
}

// Matches the effect name exactly, including case. The lookup tables must be computed and both
// buffers cleared before this call.
const uint32_t* DrawFxEffect(const FxCommand& command, const FxInputs& inputs) {
  for (const EffectInfo& effect : Effects()) {
    if (command.effect == effect.name) {
      // Constructing this checks every given name, so draw runs only with parameters the effect
      // has.
      const Parameters parameters(effect, command);
      return effect.draw(parameters, inputs);
    }
  }
  // FailUsage does not return, which is why no return statement follows.
  FailUsage("unknown effect " + command.effect + " (see vesper-fx --help)");
}
