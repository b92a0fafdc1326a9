/*
 * Computes each glow point from the frame number alone, so frames may be placed in any order or
 * placed again.
 */
#include "scene/glow_swirl.h"

#include <cmath>

#include "scene/scene_render.h"

void PlaceSwirlingGlowPoints(int frame) {
  const double t = frame;
  for (int k = 0; k < GlowPointCount; ++k) {
    GlowPoints[k] = MakeVector(static_cast<float>(20.0 * std::sin(t / 2.0 + k)),
                               static_cast<float>(20.0 * std::sin(t / 3.0 + k)),
                               static_cast<float>(20.0 * std::sin(t / 5.0 + k / 2.0)));
  }
}
