#include "app/show_assets.h"

#include "base/frame_buffer.h"
#include "scene/scene_build.h"

ShowPictures Pictures;
ShowScenes Scenes;

const uint32_t* FullScreenPixels(const Picture& picture) {
  if (picture.pixels == nullptr || picture.width != FrameWidth || picture.height != FrameHeight) return nullptr;
  return picture.pixels;
}

void ReleaseShowAssets() {
  Picture* const pictures[] = {
      &Pictures.boom[0], &Pictures.boom[1], &Pictures.boom[2], &Pictures.boom[3], &Pictures.brighten,
      &Pictures.tunnel, &Pictures.potential, &Pictures.grid, &Pictures.plane, &Pictures.warning,
      &Pictures.interf1, &Pictures.interf2, &Pictures.echo, &Pictures.feat, &Pictures.foxtrot,
      &Pictures.credits[0], &Pictures.credits[1], &Pictures.credits[2], &Pictures.credits[3],
      &Pictures.credits[4], &Pictures.credits[5], &Pictures.credits[6], &Pictures.credits[7],
      &Pictures.title[0], &Pictures.title[1], &Pictures.words[0], &Pictures.words[1], &Pictures.words[2],
      &Pictures.words[3], &Pictures.notFact,
  };
  for (Picture* picture : pictures) FreePicture(picture);
  Scene* const scenes[] = {&Scenes.spin1, &Scenes.spin2, &Scenes.sphere, &Scenes.particle, &Scenes.capsule,
                           &Scenes.cemetery};
  for (Scene* scene : scenes) ReleaseScene(*scene);
}
