/*
 * Draws a frame in passes that hand data on through the scene itself. The world pass stores each
 * object's matrix and world-space vertices; the camera's two tracks then set eye, target, zoom and
 * roll, from which the view matrix is built. The face pass takes the stored vertices through that
 * matrix, and the glow points go through it last. The order is fixed: the view reads fields set
 * just before it, and a child object reads its parent's stored matrix.
 */
#include "scene/scene_render.h"

#include <cmath>
#include <numbers>

#include "raster/clip_vertex.h"
#include "raster/depth_buffer.h"
#include "raster/glow.h"
#include "raster/textured_triangle.h"
#include "raster/vertex_stage.h"
#include "scene/rotation_channel.h"

Vector3 GlowPoints[GlowPointCount];
uint16_t LastGlowPoint;

namespace {

constexpr int WobblingObject = 1;
constexpr uint8_t GlowRadius = 10;

// One object's vertices in camera space while its faces are drawn, each
// projected once for all the faces that share it.
PreparedVertex CameraVertices[SceneVertexCapacity];

float Single(double value) { return static_cast<float>(value); }

float ChannelOr(const SplineChannel& channel, uint16_t frame, float fallback) {
  return channel.count > 0 ? EvaluateChannel(channel, frame) : fallback;
}

// Reads three neighbouring entries, so callers pass the X channel, and Y and Z must directly
// follow it in the array.
Vector3 ChannelVector(const SplineChannel* channels, uint16_t frame, float fallback) {
  return MakeVector(ChannelOr(channels[0], frame, fallback), ChannelOr(channels[1], frame, fallback),
                    ChannelOr(channels[2], frame, fallback));
}

bool AllFinite(const Matrix4& m) {
  for (const auto& row : m.m) {
    for (float e : row) {
      if (!std::isfinite(e)) return false;
    }
  }
  return true;
}

// Takes the vertices, which the file stores in world position, back into the mesh's own frame.
Matrix4 MeshInverse(const SceneObject& object) {
  Matrix4 mesh = MatIdentity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) mesh.m[r][c] = object.axes[r][c];
  }
  // Translation sits in the fourth row: points are row vectors, and in MatMultiply(a, b) the left
  // matrix acts first.
  mesh.m[3][0] = object.origin.x;
  mesh.m[3][1] = object.origin.y;
  mesh.m[3][2] = object.origin.z;
  const Matrix4 inverse = MatInverse(mesh);
  // An infinity or NaN in the inverse would spread to the object's vertices and its children's;
  // the identity stops that.
  return AllFinite(inverse) ? inverse : MatIdentity();
}

Matrix4 ObjectMatrix(const Scene& scene, int i, uint16_t frame) {
  const SceneObject& object = scene.objects[i];
  // This also skips the parent link, which is stored in the track.
  if (object.trackIndex >= SceneTrackCount(scene)) return MatIdentity();
  const Track& track = scene.tracks[object.trackIndex];
  Matrix4 w = MeshInverse(object);
  w = MatMultiply(w, MatFromQuaternion(EvaluateRotation(track.rotation, frame)));
  w = MatScale(w, ChannelVector(&track.channels[ChannelScaleX], frame, 1.0f));
  // The pivot is subtracted from the position, not applied before the rotation.
  const Vector3 position = ChannelVector(&track.channels[ChannelPositionX], frame, 0.0f);
  w = MatTranslate(w, VecSub(position, track.pivot));
  // The parent number indexes the objects: this frame's matrix for a lower
  // index, the previous frame's for its own or a higher one.
  if (track.parent != SceneNoParent && track.parent < SceneObjectCount(scene)) {
    w = MatMultiply(w, scene.objects[track.parent].worldMatrix);
  }
  return w;
}

void WorldPass(Scene& scene, uint16_t frame) {
  for (int i = 0; i < SceneObjectCount(scene); ++i) {
    SceneObject& object = scene.objects[i];
    const Matrix4 w = ObjectMatrix(scene, i, frame);
    const bool wobble = scene.wobbleOn != 0 && i == WobblingObject;
    const double phase = scene.wobblePhase / 4.0;
    if (!wobble) {
      TransformVertices(w, object.vertices, object.workVertices, object.lastVertex + 1);
    } else {
      for (int k = 0; k <= object.lastVertex; ++k) {
        const SceneVertex& source = object.vertices[k];
        Vector3 v = MakeVector(source.x, source.y, source.z);
        // The offset is at most 4 units and depends on the height before the matrix is applied.
        // With wobblePhase 8 the phase is 2, so a vertex at height 0 moves by 4 * sin(2), about
        // 3.64. The source vertex is left unchanged, so offsets do not add up over frames.
        v.y = Single(v.y + 4.0 * std::sin(4.0 * v.y + phase));
        const Vector3 world = TransformPoint(w, v);
        object.workVertices[k] = {world.x, world.y, world.z, source.u, source.v};
      }
    }
    // Stored inside the loop because later objects may name this one as parent. The wobble is not
    // in the matrix, so children do not follow it.
    object.worldMatrix = w;
  }
}

// The view matrix of a camera whose eye and target are set: the offset from
// the eye dotted with R, U and F, then turned by the roll.
Matrix4 ViewMatrix(const Scene& scene) {
  const Vector3 forward = VecNormalize(VecSub(scene.target, scene.eye));
  // Looking along +z gives right (-1, 0, 0) and then up (0, -1, 0), so camera y grows downwards in
  // the world.
  const Vector3 right = VecNormalize(VecCross(forward, MakeVector(0, 1, 0)));
  const Vector3 up = VecNormalize(VecCross(forward, right));
  Matrix4 view = MatTranslate(MatIdentity(), VecNegate(scene.eye));
  Matrix4 basis = MatIdentity();
  const Vector3 columns[3] = {right, up, forward};
  for (int c = 0; c < 3; ++c) {
    basis.m[0][c] = columns[c].x;
    basis.m[1][c] = columns[c].y;
    basis.m[2][c] = columns[c].z;
  }
  view = MatMultiply(view, basis);
  return MatRotateZ(view, Single(double(scene.roll) / 180.0 * std::numbers::pi));
}

// The rasteriser is handed only the pixel pointer, not a size, so the dimensions have to be
// checked here.
bool UsableTexture(const TextureSlot& slot) {
  return slot.pixels != nullptr && slot.width == 256 && slot.height == 256;
}

void DrawPass(const Scene& scene, const Matrix4& view, uint32_t* frameBuffer) {
  for (int i = 0; i < SceneObjectCount(scene); ++i) {
    const SceneObject& object = scene.objects[i];
    const int vertexCount = object.lastVertex + 1;
    // CameraVertices is refilled for each object and has this fixed size; a larger object is
    // skipped whole rather than written past its end.
    if (vertexCount > SceneVertexCapacity) continue;
    // Depths near the eye are clamped before the rasteriser's own near clip.
    PrepareVertices(view, object.workVertices, vertexCount, scene.projectionScale, CameraVertices);
    for (int j = 0; j <= object.lastFace; ++j) {
      const SceneFace& face = object.faces[j];
      const TextureSlot& slot = scene.textureSlots[face.material];
      // Indices are checked against this object's count because entries beyond it may still hold
      // an earlier object's vertices.
      if (!UsableTexture(slot) || face.a >= vertexCount || face.b >= vertexCount || face.c >= vertexCount) continue;
      DrawPreparedTriangle(CameraVertices[face.a], CameraVertices[face.b], CameraVertices[face.c], slot.pixels,
                           frameBuffer, scene.projectionScale);
    }
  }
}

void GlowPass(const Matrix4& view, float projectionScale, uint32_t* frameBuffer) {
  // The last index is clamped to the array: 150 becomes 100, while 0 still draws one point.
  const int last = LastGlowPoint < GlowPointCount ? LastGlowPoint : GlowPointCount - 1;
  for (int g = 0; g <= last; ++g) {
    const Vector3 p = TransformPoint(view, GlowPoints[g]);
    if (p.z == 0.0f || !std::isfinite(p.z)) continue;
    const ScreenPoint s = ProjectPoint(p, projectionScale);
    DrawGlow(static_cast<uint16_t>(s.x), static_cast<uint16_t>(s.y), GlowRadius, frameBuffer);
  }
}

}  // namespace

void RenderScene(Scene& scene, uint16_t camera, uint16_t frame, uint32_t* frameBuffer) {
  ClearDepthBuffer();
  if (SceneObjectCount(scene) == 0) return;
  WorldPass(scene, frame);

  // The world pass has already run, so object matrices stay current even when no camera can be
  // used.
  if (camera > scene.lastCamera) return;
  const SceneCamera& c = scene.cameras[camera];
  const int tracks = SceneTrackCount(scene);
  if (c.positionTrack >= tracks || c.targetTrack >= tracks) return;
  const Track& position = scene.tracks[c.positionTrack];
  const Track& target = scene.tracks[c.targetTrack];
  // No pivot for cameras; their rotation and scale channels are not used.
  scene.eye = ChannelVector(&position.channels[ChannelPositionX], frame, 0.0f);
  scene.target = ChannelVector(&target.channels[ChannelPositionX], frame, 0.0f);
  const SplineChannel& fieldOfView = position.channels[ChannelFieldOfView];
  // A field of view of 50 gives a scale of 200. No keys give 0 and a field of view of 0 gives
  // infinity; the check below stops on both, after eye, target and roll have been stored.
  scene.projectionScale = fieldOfView.count > 0 ? Single(10000.0 / EvaluateChannel(fieldOfView, frame)) : 0.0f;
  scene.roll = ChannelOr(position.channels[ChannelRoll], frame, 0.0f);
  if (!std::isfinite(scene.projectionScale) || scene.projectionScale == 0.0f) return;

  const Matrix4 view = ViewMatrix(scene);
  DrawPass(scene, view, frameBuffer);
  if (scene.glowOn != 0) GlowPass(view, scene.projectionScale, frameBuffer);
}
