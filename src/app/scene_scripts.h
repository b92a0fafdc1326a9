#pragma once
// What each scene of the show's table draws in one frame for a music position, and
// the counters that move its animation. Every script starts on a frame just
// cleared to black (or, for the scenes SceneCoversFrame names, on any frame) and ends
// before presentation.
#include <cstdint>

#include "app/show_table.h"
#include "raster/math3d.h"

// The eye of the tunnel and the plane: zero at the end of loading, set to zero
// again when the plane starts.
extern Vector3 EyePosition;
extern Vector3 EyeAngles;
extern Matrix4 EyeMatrix;

// Sets the counters of scene (1 to SceneCount) to their starting values.
void StartScene(int scene);
// True for the scenes whose every frame writes each byte of the frame buffer before
// reading any: the frame comes out the same whatever the frame buffer held, so the
// frame loop need not clear it first.
bool SceneCoversFrame(int scene);
// Draws scene's frame for (order, row) and advances its counters: all of it, except
// the flashes that come after a pacing wait placed before them (the plane's).
void DrawScene(int scene, uint16_t order, uint16_t row);
// Those flashes; nothing for the other scenes.
void DrawSceneFlashes(int scene, uint16_t order, uint16_t row);
// The same frame left undrawn (both calls above), for a run that skips ahead: the
// counters, the random values, the eye, the grid's shade bytes and the work buffer
// move exactly as drawing moves them, and the frame buffer is not touched.
void SkipScene(int scene, uint16_t order, uint16_t row);
