#pragma once
// One 3D scene as the frame renderer needs it: meshes with texture
// coordinates, cameras, one texture slot per material, and one animation
// track per keyframer node with its tangents and rotation controls already
// computed. Positions are in the model reader's frame (the file's y and z
// exchanged). Counts are stored less one in 8 bits, so a scene holds at most
// 256 objects, cameras, materials and tracks.
#include <cstdint>

#include "raster/clip_vertex.h"
#include "raster/math3d.h"
#include "raster/spline_channel.h"
#include "scene/rotation_channel.h"

// The most vertices an object may have: the size of the renderer's camera-space array.
constexpr int SceneVertexCapacity = 1025;
constexpr int SceneSlotCount = 256;
// A track index or parent number that names nothing.
constexpr uint16_t SceneNoTrack = 0xFFFF;
constexpr uint16_t SceneNoParent = 0xFFFF;

// The rasteriser's vertex record: x, y, z, then u and v in texture widths.
using SceneVertex = ClipVertex;

struct SceneFace {
  uint16_t a, b, c;  // vertex indices
  uint8_t material;  // material index, which is also the texture slot
};

struct SceneObject {
  int16_t lastVertex;  // vertex count - 1 (-1 for none)
  SceneVertex* vertices;
  SceneVertex* workVertices;  // world space, as of the last rendered frame
  int16_t lastFace;           // face count - 1 (-1 for none)
  SceneFace* faces;
  Vector3 origin;      // translation row of the mesh's local coordinate system
  float axes[3][3];    // its three axis rows
  uint16_t trackIndex;
  Matrix4 worldMatrix;  // of the last rendered frame; read there as a parent's matrix
};

struct SceneCamera {
  Vector3 position;
  Vector3 target;
  float lens;
  uint16_t positionTrack;  // SceneNoTrack for none
  uint16_t targetTrack;
};

// A material's texture: 256 x 256 texels for the rasteriser; null when never loaded.
struct TextureSlot {
  uint32_t* pixels;
  uint16_t width;
  uint16_t height;
};

// Channel numbers of a track.
enum TrackChannel {
  ChannelPositionX = 0,
  ChannelPositionY = 1,
  ChannelPositionZ = 2,
  ChannelScaleX = 3,
  ChannelScaleY = 4,
  ChannelScaleZ = 5,
  ChannelUnused = 6,
  ChannelFieldOfView = 7,  // degrees
  ChannelRoll = 8,         // degrees
  TrackChannelCount = 9,
};

struct Track {
  Vector3 pivot;
  uint16_t parent;  // the node's parent number, used as an object index; SceneNoParent for none
  SplineChannel channels[TrackChannelCount];
  RotationChannel rotation;
};

// objects and tracks are null in a scene that was refused or never built.
struct Scene {
  uint8_t lastObject;
  SceneObject* objects;
  uint8_t lastCamera;
  SceneCamera cameras[SceneSlotCount];
  uint8_t lastMaterial;
  TextureSlot textureSlots[SceneSlotCount];
  uint8_t lastTrack;
  Track* tracks;
  Vector3 eye;     // camera position of the last rendered frame
  Vector3 target;  // camera target of the last rendered frame
  uint16_t firstFrame;
  uint16_t lastFrame;
  float projectionScale;  // of the last rendered frame
  float roll;             // degrees, of the last rendered frame
  uint8_t wobbleOn;       // object 1's vertices wobble
  uint8_t wobblePhase;
  uint8_t glowOn;  // RenderScene draws the glow points
};

// The number of objects and tracks a scene holds (0 for a scene without them).
inline int SceneObjectCount(const Scene& scene) { return scene.objects ? scene.lastObject + 1 : 0; }
inline int SceneTrackCount(const Scene& scene) { return scene.tracks ? scene.lastTrack + 1 : 0; }
