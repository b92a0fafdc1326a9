#pragma once
// Turning a 3DS file into a Scene, and putting textures into its slots. Both
// run while the show loads; nothing is rebuilt while it plays.
#include <cstddef>
#include <cstdint>

#include "formats/picture.h"

#include "scene/scene.h"

// Reads the 3DS file and fills the scene (all but its per-frame and effect
// fields). A file the reader cannot read gets the line 0xBB " ERROR! " and
// the reader's message on standard output; a file beyond what a scene holds
// (no mesh object, over 256 objects, cameras, materials or nodes, over 1025
// vertices or 32768 faces in an object, over 51 keys in a channel, a face
// naming a missing vertex) gets one line naming the file and the fault. Either way the scene
// is left empty, RenderScene draws nothing for it, and the result is false.
// A file without a camera prints "*** No cameras in mesh!" and ends the
// program with exit status 0.
bool BuildScene(Scene& scene, const char* fileName);
// The same from the bytes of a 3DS file in memory; name stands for the file in messages.
bool BuildSceneFromMemory(Scene& scene, const void* bytes, size_t size, const char* name);

// Reads a TGA picture into texture slot `slot`; the scene owns its pixels
// from then on and a picture already there is released. A file that cannot
// be read ends the program with the run-time I/O error.
void LoadSceneTexture(Scene& scene, const char* fileName, uint8_t slot);
// Puts a picture already in memory into the slot, with the same ownership.
void SetSceneTexture(Scene& scene, Picture picture, uint8_t slot);

// Gives back everything the scene owns (arrays and textures) and zeroes it.
// The show keeps its scenes to the end; tools and tests release them.
void ReleaseScene(Scene& scene);
