#pragma once
// Draws one frame of a built scene: evaluates every object's track at the
// frame number, follows the parent links, places the camera from its two
// tracks and hands every face to the textured triangle rasteriser; then adds
// the glow points. Not re-entrant: the camera-space vertices are static.
#include <cstdint>

#include "raster/math3d.h"
#include "scene/scene.h"

constexpr int GlowPointCount = 101;
// World positions of the glow points, placed by the scene scripts.
extern Vector3 GlowPoints[GlowPointCount];
// Points 0 .. LastGlowPoint are drawn while the scene's glowOn is set (at most 100).
extern uint16_t LastGlowPoint;

// Draws over what frameBuffer already holds. Writes each object's
// workVertices and worldMatrix and the scene's eye, target, projectionScale
// and roll. What cannot be drawn is skipped: an empty scene, a camera number
// past the last camera or a camera without both tracks, a field of view of 0
// (or without keys) draw no faces; a face whose texture slot is empty or not
// 256 x 256 is left out; a glow point at camera depth 0 is left out. Channels
// without keys read as position 0, scale 1, no rotation and roll 0; an
// object without a track, or whose mesh matrix has no inverse, is drawn
// where its vertices stand.
void RenderScene(Scene& scene, uint16_t camera, uint16_t frame, uint32_t* frameBuffer);
