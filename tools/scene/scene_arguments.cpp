/*
 * Turns the command line into a SceneArguments in one pass from left to right, then checks what
 * can only be judged once every argument is known: that a scene and an output were given, and that
 * the output's ending suits the frames asked for. Errors go through Fail, which exits, so parsing
 * continues only with values already checked. Whether the camera exists is left to the caller,
 * which has the scene.
 */
#include "scene_arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char Usage[] =
    "usage: vesper-scene FILE.3ds [--texture SLOT=FILE.tga ...] [--camera N]\n"
    "                    [--frame F | --frames A..B] [--wobble PHASE] [--glow] -o OUT\n";

// The limit of 100 frames is spelled out here and in the --frames error as well as in
// MaxStripFrames; the three have to change together.
const char Manual[] =
    "Draws frames of a 3DS scene the way the show does: builds the scene, then renders\n"
    "one frame (or a strip of frames A..B side by side, at most 100) into a frame buffer\n"
    "cleared to black, mirrored left to right and mapped affinely as the show draws it.\n"
    "\n"
    "  --texture SLOT=FILE.tga  a 256 x 256 TGA texture for material SLOT (0..255);\n"
    "                           faces whose slot has none are drawn with a grey checker\n"
    "  --camera N               the camera to look through (default 0)\n"
    "  --frame F                the frame number (default the scene's first frame)\n"
    "  --frames A..B            frames A to B side by side in one PNG\n"
    "  --wobble PHASE           wobble object 1 with phase 0..255\n"
    "  --glow                   draw the 101 glow points of the particle scene\n"
    "  -o OUT                   OUT.png, or OUT.raw for the 256000 bytes of one frame\n"
    "  --help                   print this and end\n"
    "  --version                print the version and end\n"
    "\n"
    "Refused: a scene the 3DS reader refuses, or one beyond what a scene holds (more than\n"
    "256 objects, cameras, materials or tracks, more than 1025 vertices in an object, more\n"
    "than 51 keys), with one line on standard output; a scene without cameras (\"*** No\n"
    "cameras in mesh!\"); a camera that does not exist. A texture that is not 256 x 256 is\n"
    "reported and its faces are left out.\n"
    "\n"
    "Exit status: 0 the picture is written; 1 the scene cannot be drawn, or a usage\n"
    "error; 2 a file step failed (the scene or a texture cannot be read, the output\n"
    "cannot be written).\n";

// Does not return, so callers need no else branch and may use the checked value straight after.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "vesper-scene: %s\n%s", message.c_str(), Usage);
  std::exit(1);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A whole decimal number in 0..limit.
unsigned long Number(const char* text, unsigned long limit, const char* what) {
  char* end = nullptr;
  // strtoul sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for one of this number.
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  // The first character must be a digit because strtoul itself skips blanks and accepts a sign,
  // turning "-1" into a huge value. This also refuses an empty text. The test of *end refuses a
  // tail, as in "12x"; "007" passes as 7.
  if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 || value > limit) {
    Fail(std::string(what) + " must be a whole number from 0 to " + std::to_string(limit) + ", not " + Quoted(text));
  }
  return value;
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  // The length is compared first, as the subtraction would wrap round for a text shorter than the
  // tail.
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

SceneArguments ParseSceneArguments(int argc, char** argv) {
  SceneArguments a;
  // Set by --frames alone, while a.frameGiven is set by --frame as well.
  bool framesGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Answered when the loop reaches it, so a faulty argument further left is reported instead.
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      std::fputs(Manual, stdout);
      std::exit(0);
    }
    if (arg == "--glow") {
      a.glow = true;
      continue;
    }
    const bool takesValue =
        arg == "--texture" || arg == "--camera" || arg == "--frame" || arg == "--frames" || arg == "--wobble" ||
        arg == "-o";
    if (takesValue) {
      if (i + 1 >= argc) Fail(arg + " needs a value");
      // The next argument is taken as the value even if it starts with a dash: "--camera --glow"
      // fails in Number rather than switching the glow on.
      const char* value = argv[++i];
      if (arg == "--texture") {
        // Split at the first equals sign, so a file name may contain more of them: "3=a=b.tga" is
        // slot 3 with "a=b.tga". With nothing before the sign, Number refuses the empty slot.
        const char* equals = std::strchr(value, '=');
        if (equals == nullptr || equals[1] == '\0') Fail("--texture wants SLOT=FILE.tga, not " + Quoted(value));
        const std::string slot(value, equals);
        // The limit of 255 makes the cast to uint8_t lossless; the other casts below rely on their
        // limits in the same way. Repeated slots are kept, in the order given.
        a.textures.push_back({static_cast<uint8_t>(Number(slot.c_str(), 255, "a texture slot")), equals + 1});
      } else if (arg == "--camera") {
        a.camera = static_cast<uint16_t>(Number(value, 65535, "the camera"));
      } else if (arg == "--frame") {
        // A later --camera or -o replaces an earlier one, but a second frame option is refused, as
        // both kinds fill the same two fields.
        if (a.frameGiven) Fail("give one --frame or --frames");
        a.frameGiven = true;
        a.firstFrame = a.lastFrame = static_cast<uint16_t>(Number(value, 65535, "the frame"));
      } else if (arg == "--frames") {
        if (a.frameGiven) Fail("give one --frame or --frames");
        const char* dots = std::strstr(value, "..");
        if (dots == nullptr) Fail("--frames wants A..B, not " + Quoted(value));
        a.frameGiven = framesGiven = true;
        a.firstFrame = static_cast<uint16_t>(Number(std::string(value, dots).c_str(), 65535, "the first frame"));
        a.lastFrame = static_cast<uint16_t>(Number(dots + 2, 65535, "the last frame"));
        // Must come before the length test, which a negative difference would pass.
        if (a.lastFrame < a.firstFrame) Fail("--frames " + std::string(value) + " runs backwards");
        // Both ends count, so the difference is one less than the number of frames: 0..99 is 100
        // frames and passes, 0..100 is refused.
        if (a.lastFrame - a.firstFrame >= MaxStripFrames) {
          Fail("--frames " + std::string(value) + " is more than 100 frames");
        }
      } else if (arg == "--wobble") {
        a.wobble = true;
        a.wobblePhase = static_cast<uint8_t>(Number(value, 255, "the wobble phase"));
      } else {
        a.output = value;
      }
      continue;
    }
    // A lone "-" is not taken for an option and becomes the scene file's name.
    if (arg.size() > 1 && arg[0] == '-') Fail("unknown option " + Quoted(arg));
    if (!a.sceneFile.empty()) Fail("one scene file only; " + Quoted(arg) + " is a second");
    a.sceneFile = arg;
  }
  if (a.sceneFile.empty()) Fail("no scene file given");
  if (a.output.empty()) Fail("no output given (-o OUT.png or OUT.raw)");
  if (EndsWith(a.output, ".raw")) {
    a.raw = true;
    // A range of one frame, such as 5..5, is still accepted for .raw.
    if (framesGiven && a.lastFrame != a.firstFrame) Fail(Quoted(a.output) + ": a .raw output holds one frame");
  } else if (!EndsWith(a.output, ".png")) {
    Fail("the output " + Quoted(a.output) + " must end in .png or .raw");
  }
  return a;
}
