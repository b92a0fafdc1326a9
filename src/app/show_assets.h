#pragma once
// What the show draws: the picture slots and the six scenes, loaded once from the
// datafile's archive and kept until the program ends. Both are indexed by the
// names of the show's table (PictureTunnel, ModelCemetery).
#include "app/show_table.h"
#include "formats/picture.h"
#include "scene/scene.h"

extern Picture Pictures[PictureSlotCount];
extern Scene Scenes[ShowModelCount];

// The pixels of a picture that an effect reads as a whole 320 x 200 image, or null
// when the picture has another size (the effect then leaves that step out).
const uint32_t* FullScreenPixels(const Picture& picture);

// Gives back every picture and scene (tests and tools that run the show again; the
// show itself keeps them to the end).
void ReleaseShowAssets();
