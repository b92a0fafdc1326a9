#pragma once
// What each of the nineteen scenes draws in one frame for a music position, and
// the counters that move its animation. Every script starts on a frame just
// cleared to black and ends before presentation.
#include <cstdint>

#include "raster/math3d.h"

constexpr int SceneCount = 19;

// The eye of the tunnel and the plane: zero at the end of loading, set to zero
// again when the plane starts.
extern Vector3 EyePosition;
extern Vector3 EyeAngles;
extern Matrix4 EyeMatrix;

// Sets the counters of scene (1 to 19) to their starting values.
void StartScene(int scene);
// Draws scene's frame for (order, row) and advances its counters.
void DrawScene(int scene, uint16_t order, uint16_t row);
// The same frame left undrawn, for a run that skips ahead: the counters, the random
// values, the eye, the grid's shade bytes and the work buffer move exactly as
// DrawScene moves them, and the frame buffer is not touched.
void SkipScene(int scene, uint16_t order, uint16_t row);
