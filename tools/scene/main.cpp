// vesper-scene: renders frames of a 3DS scene the way the show does, into a
// PNG (one frame, or a strip of frames side by side) or the raw 256000 bytes
// of one frame buffer. Exit status 0 when written, 1 when the scene cannot be
// drawn or on a usage error, 2 when a file step fails.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/file_io.h"
#include "base/frame_buffer.h"
#include "base/program_end.h"
#include "formats/picture.h"
#include "formats/png_writer.h"
#include "scene/scene_build.h"
#include "scene/scene_render.h"
#include "scene_arguments.h"
#include "base/version.h"

namespace {

Scene ViewedScene;
uint32_t CheckerTexture[256 * 256];

// Squares of 32 texels in two greys, for faces whose slot has no texture.
void MakeChecker() {
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 256; ++c) CheckerTexture[r * 256 + c] = ((r / 32 + c / 32) % 2) ? 0x00C0C0C0 : 0x00505050;
  }
}

// The particle scene's points for frame f.
void PlaceGlowPoints(uint16_t f) {
  LastGlowPoint = 100;
  for (int k = 0; k < GlowPointCount; ++k) {
    GlowPoints[k] = MakeVector(static_cast<float>(20 * std::sin(f / 2.0 + k)),
                               static_cast<float>(20 * std::sin(f / 3.0 + k)),
                               static_cast<float>(20 * std::sin(f / 5.0 + k / 2.0)));
  }
}

// The builder ends the show with status 0 on a scene without cameras; for the tool
// that means nothing was drawn. Other ends keep their status.
[[noreturn]] void EndWithoutPicture(int status) {
  SetProgramEndHook(nullptr);
  EndProgram(status == 0 ? 1 : status);
}

bool CanOpen(const char* fileName) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  AnswerVersion(argc, argv);
  const SceneArguments args = ParseSceneArguments(argc, argv);
  Scene& scene = ViewedScene;
  SetProgramEndHook(EndWithoutPicture);
  if (!BuildScene(scene, args.sceneFile.c_str())) {
    std::fprintf(stderr, "vesper-scene: \"%s\" gives no scene to draw\n", args.sceneFile.c_str());
    return CanOpen(args.sceneFile.c_str()) ? 1 : 2;
  }
  SetProgramEndHook(nullptr);
  if (args.camera > scene.lastCamera) {
    std::fprintf(stderr, "vesper-scene: \"%s\" has cameras 0..%d; there is no camera %u\n", args.sceneFile.c_str(),
                 scene.lastCamera, unsigned(args.camera));
    ReleaseScene(scene);
    return 1;
  }
  const SceneCamera& camera = scene.cameras[args.camera];
  if (camera.positionTrack >= SceneTrackCount(scene) || camera.targetTrack >= SceneTrackCount(scene)) {
    std::fprintf(stderr, "vesper-scene: camera %u of \"%s\" lacks a position or target node; nothing is drawn\n",
                 unsigned(args.camera), args.sceneFile.c_str());
  }

  for (const TextureArgument& texture : args.textures) {
    LoadSceneTexture(scene, texture.fileName.c_str(), texture.slot);
    const TextureSlot& slot = scene.textureSlots[texture.slot];
    if (slot.width != 256 || slot.height != 256) {
      std::fprintf(stderr, "vesper-scene: \"%s\" is %u x %u, not 256 x 256; faces of slot %u are not drawn\n",
                   texture.fileName.c_str(), unsigned(slot.width), unsigned(slot.height), unsigned(texture.slot));
    }
  }
  MakeChecker();
  bool checkered[SceneSlotCount] = {};
  for (int s = 0; s < SceneSlotCount; ++s) {
    if (scene.textureSlots[s].pixels != nullptr) continue;
    scene.textureSlots[s] = {CheckerTexture, 256, 256};
    checkered[s] = true;
  }
  scene.wobbleOn = args.wobble ? 1 : 0;
  scene.wobblePhase = args.wobblePhase;
  scene.glowOn = args.glow ? 1 : 0;

  const uint16_t first = args.frameGiven ? args.firstFrame : scene.firstFrame;
  const uint16_t last = args.frameGiven ? args.lastFrame : scene.firstFrame;
  const int count = last - first + 1;
  Picture strip = MakePicture(static_cast<uint16_t>(FrameWidth * count), FrameHeight);
  for (int n = 0; n < count; ++n) {
    const uint16_t frame = static_cast<uint16_t>(first + n);
    FillFrame(0);
    if (args.glow) PlaceGlowPoints(frame);
    RenderScene(scene, args.camera, frame, FrameBuffer);
    for (int y = 0; y < FrameHeight; ++y) {
      std::memcpy(strip.pixels + y * strip.width + n * FrameWidth, FrameBuffer + y * FrameWidth, FramePitch);
    }
  }
  if (args.raw) {
    WriteWholeFileOrFail(args.output.c_str(), FrameBuffer, FrameBytes);
  } else {
    WritePng(args.output.c_str(), strip);
  }

  FreePicture(&strip);
  for (int s = 0; s < SceneSlotCount; ++s) {
    if (checkered[s]) scene.textureSlots[s] = {nullptr, 0, 0};
  }
  ReleaseScene(scene);
  return 0;
}
