/*
 * Holds the global pictures and scenes; FullScreenPixels passes only a loaded picture of exactly
 * the frame's size, so reading a whole frame stays in bounds.
 */
#include "app/show_assets.h"

#include "base/frame_buffer.h"
#include "scene/scene_build.h"

Picture Pictures[PictureSlotCount];
Scene Scenes[ShowModelCount];

const uint32_t* FullScreenPixels(const Picture& picture) {
  if (picture.pixels == nullptr || picture.width != FrameWidth || picture.height != FrameHeight) return nullptr;
  return picture.pixels;
}

void ReleaseShowAssets() {
  for (Picture& picture : Pictures) FreePicture(&picture);
  for (Scene& scene : Scenes) ReleaseScene(scene);
}
