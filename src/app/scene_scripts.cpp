#include "app/scene_scripts.h"

#include <initializer_list>

#include "app/show_assets.h"
#include "app/show_random.h"
#include "base/frame_buffer.h"
#include "fx/blits.h"
#include "fx/lookup_tables.h"
#include "fx/polar_pattern.h"
#include "fx/ray_casters.h"
#include "fx/ring_interference.h"
#include "fx/ripple.h"
#include "fx/roto_zoom.h"
#include "fx/sine_warp.h"
#include "fx/warp_grid.h"
#include "scene/glow_swirl.h"
#include "scene/scene_render.h"

Vector3 EyePosition;
Vector3 EyeAngles;
Matrix4 EyeMatrix;

namespace {

// The scripts' counters, each set when its scene starts.
struct SceneCounters {
  uint16_t angle, zoom;  // scene 3
  uint16_t step;         // scene 7
  uint32_t k1, k2;       // scene 8
  uint16_t time;         // scenes 9, 10, 11
  uint8_t offset;        // scene 10
};
SceneCounters Counters;
// False while a run skips ahead: the scripts move their counters, draw their random
// values and keep the state later scenes read, but leave the pictures out.
bool Drawing = true;

constexpr uint32_t White = 0xFFFFFFFFu;
constexpr int TunnelScene = 7;

void Flash() { FillFrame(255); }

// A scene's orders as the show's table gives them; the scripts count from the first.
uint16_t FirstOrder(int scene) { return TimelineScenes[scene - 1].firstOrder; }
uint16_t EndOrder(int scene) { return TimelineScenes[scene - 1].endOrder; }

// The tables read at any index, modulo 256.
int SineTable255At(int k) { return SineTable255[k & 255]; }
int SineTableAt(int k) { return SineTable[k & 255]; }

// y first, then x.
struct Shake {
  int16_t x, y;
};
Shake RandomShake(uint32_t range) {
  const int16_t y = static_cast<int16_t>(ShowRandom(range));
  const int16_t x = static_cast<int16_t>(ShowRandom(range));
  return Shake{x, y};
}

bool IsOneOf(uint16_t row, std::initializer_list<uint16_t> rows) {
  for (uint16_t r : rows) {
    if (row == r) return true;
  }
  return false;
}

// A step of 0.02 radians formed in double and rounded once to single.
float StepAngle(float angle, double step) { return static_cast<float>(static_cast<double>(angle) + step); }

// Blur passes that grow to the middle of the pattern and shrink again.
int BlurPasses(uint16_t row, int divisor) { return (row < 32 ? row : 64 - row) / divisor + 1; }

void BlurRowsTimes(int passes) {
  if (passes > 0) BlurRowsRepeated(passes);
}

void InterferenceCentres(uint16_t t, uint16_t* x1, uint16_t* y1, uint16_t* x2, uint16_t* y2) {
  *x1 = static_cast<uint16_t>(SineTable255At(2 * t + 10) + 160);
  *y1 = static_cast<uint16_t>(SineTable255At(4 * t + 10) + 100);
  *x2 = static_cast<uint16_t>(SineTable255At(8 * t) + 160);
  *y2 = static_cast<uint16_t>(SineTable255At(2 * t) + 100);
}

void DrawBooms(uint16_t order, uint16_t row) {
  if (order >= EndOrder(1)) return;
  const Shake at = RandomShake(4);
  if (Drawing) BlitScaled(Pictures[PictureBoom0 + order - FirstOrder(1)], at.x, at.y, static_cast<uint16_t>(255 - 4 * row));
}

void DrawBrighten(uint16_t order, uint16_t row) {
  if (order == 4) {
    const Shake at = RandomShake(4);
    if (Drawing) BlitScaled(Pictures[PictureBrighten], at.x, at.y, static_cast<uint16_t>(4 * row));
  } else if (order == 5) {
    const Shake at = RandomShake(4);
    if (Drawing) BlitAdditive(Pictures[PictureBrighten], at.x, at.y, static_cast<uint16_t>(4 * row));
  }
}

void DrawGreyRectangle(uint16_t order, uint16_t row) {
  // The work buffer is kept even when skipping: the scene's last frame turns the grey
  // of the frame before.
  if (order != EndOrder(3)) FillWork(static_cast<uint8_t>(255 - 4 * row));
  if (Drawing) RotoZoom(WorkBuffer, static_cast<uint8_t>(Counters.angle), static_cast<uint8_t>(Counters.zoom));
  if (Counters.zoom > 1) --Counters.zoom;
  if (Counters.angle > 1) --Counters.angle;
}

void DrawEchoFeat(uint16_t, uint16_t row) {
  if (!Drawing) return;
  if (IsOneOf(row, {0, 1, 33})) {
    Flash();
  } else {
    BlitScaled(row < 32 ? Pictures[PictureEcho] : Pictures[PictureFeat], 0, 0, 255);
  }
}

void DrawFoxtrot(uint16_t, uint16_t row) {
  if (!Drawing) return;
  if (IsOneOf(row, {0, 1, 33, 37, 41, 45, 48, 50, 52, 54, 56, 58, 60, 62})) {
    Flash();
  } else {
    BlitScaled(Pictures[PictureFoxtrot], 0, 0, 255);
  }
}

void DrawTitle(uint16_t, uint16_t row) {
  const Shake first = RandomShake(5);
  if (Drawing) BlitScaled(Pictures[PictureTitle1], static_cast<int16_t>(5 + first.x), static_cast<int16_t>(45 + first.y), 255);
  if (row > 8) {
    const Shake second = RandomShake(5);
    if (Drawing) BlitScaled(Pictures[PictureTitle2], static_cast<int16_t>(165 + second.x), static_cast<int16_t>(45 + second.y), 255);
  }
  if (Drawing && IsOneOf(row, {0, 1, 9})) Flash();
}

void DrawTunnel(uint16_t order, uint16_t) {
  EyeMatrix = MatRotateXYZ(MatIdentity(), EyeAngles);
  // The grid's shade bytes of the tunnel's last frame (the one at its end order) stay
  // for the warped grid, which writes only u and v.
  if (Drawing || order == EndOrder(TunnelScene)) CastTunnelGrid(EyePosition, EyeMatrix);
  if (Drawing) RenderWarpGrid(Pictures[PictureTunnel]);
  const int n = Counters.step;
  EyePosition.x = static_cast<float>(SineTableAt(4 * n));
  EyePosition.y = static_cast<float>(SineTableAt(n));
  EyePosition.z = static_cast<float>(static_cast<double>(EyePosition.z) - 60.0);
  EyeAngles.x = StepAngle(EyeAngles.x, -0.02);
  EyeAngles.z = StepAngle(EyeAngles.z, 0.02);
  ++Counters.step;
}

void DrawWarpedGrid(uint16_t order, uint16_t row) {
  if (Drawing) {
    SineWarpGrid(Counters.k1, Counters.k2);
    RenderWarpGrid(Pictures[PictureGrid]);
    RenderScene(Scenes[ModelSpin1], 0, static_cast<uint16_t>((order - FirstOrder(8)) * 64 + row), FrameBuffer);
    if (order == 15) BlurRowsTimes(BlurPasses(row, 2));
  }
  Counters.k1 += 8;
  Counters.k2 -= 4;
}

void DrawRings(uint16_t order, uint16_t row) {
  if (Drawing) {
    uint16_t x1, y1, x2, y2;
    InterferenceCentres(Counters.time, &x1, &y1, &x2, &y2);
    RingInterference(RingTable, x1, y1, x2, y2);
    if (const uint32_t* picture = FullScreenPixels(Pictures[PictureInterf1])) InvertByMask(picture, MaskSense::InvertWhereSet);
    if (order == 17 && row >= 48 && row % 2 == 1) Flash();
  }
  Counters.time += 2;
}

void DrawPolar(uint16_t order, uint16_t row) {
  const int t = Counters.time;
  // Each point (S(xStep t + phase) + 160, S(yStep t + phase) + 100), stored as bytes.
  const auto at = [t](int xStep, int yStep, int phase) {
    return PolarPoint{static_cast<uint8_t>(SineTable255At(xStep * t + phase) + 160),
                      static_cast<uint8_t>(SineTable255At(yStep * t + phase) + 100)};
  };
  const PolarPoint points[4] = {at(2, 4, 10), at(8, 2, 20), at(2, 4, 30), at(8, 2, 40)};
  // A flash row shows white and nothing else, but the counters still move on.
  if (Drawing && row % 16 == 8) {
    Flash();
  } else if (Drawing) {
    PolarPattern(points, Counters.offset, Pictures[PicturePotential]);
    RenderScene(Scenes[ModelSpin2], 0, static_cast<uint16_t>((order - FirstOrder(10)) * 64 + row), FrameBuffer);
  }
  ++Counters.time;
  Counters.offset = static_cast<uint8_t>(Counters.offset - 8);
}

void DrawBands(uint16_t, uint16_t) {
  if (Drawing) {
    uint16_t x1, y1, x2, y2;
    InterferenceCentres(Counters.time, &x1, &y1, &x2, &y2);
    const uint8_t wave = static_cast<uint8_t>(Counters.time);
    // Without a usable interf2 the bands are drawn over black, not over what an
    // earlier scene left in the work buffer.
    if (const uint32_t* picture = FullScreenPixels(Pictures[PictureInterf2])) {
      RippleDistort(picture, wave, wave, 230);
    } else {
      FillWork(0);
    }
    RingInterference(BandTable, x1, y1, x2, y2);
    InvertByMask(WorkBuffer, MaskSense::InvertWhereClear);
  }
  Counters.time += 2;
}

void DrawPlane(uint16_t, uint16_t) {
  EyeMatrix = MatRotateXYZ(MatIdentity(), EyeAngles);
  if (Drawing) {
    CastPlaneGrid(EyePosition, EyeMatrix);
    RenderWarpGrid(Pictures[PicturePlane]);
  }
  EyePosition.x = static_cast<float>(static_cast<double>(EyePosition.x) - 1.0);
  EyePosition.z = static_cast<float>(static_cast<double>(EyePosition.z) - 1.0);
  EyeAngles.x = StepAngle(EyeAngles.x, -0.02);
  EyeAngles.y = StepAngle(EyeAngles.y, -0.02);
}

// After the plane's pacing wait.
void DrawPlaneFlashes(uint16_t order, uint16_t row) {
  if (!Drawing) return;
  if ((order == 24 || order == 25) && row % 8 == 0) Flash();
  if (order == 27 && row % 2 == 0) Flash();
}

void DrawWords(uint16_t, uint16_t r) {
  if (!Drawing) return;
  const uint32_t* word = nullptr;
  int angle = 0, zoom = 0;
  if (r < 24) {
    word = FullScreenPixels(Pictures[PictureWords0 + r / 8]);
    angle = 16 * (r % 8);
    zoom = 8 * (r % 8) + 1;
  } else if (r < 64) {
    word = FullScreenPixels(Pictures[PictureWords3]);
    angle = 16 * (r - 24);
    zoom = 4 * (r - 24) + 1;
  }
  if (word != nullptr) RotoZoom(word, static_cast<uint8_t>(angle), static_cast<uint8_t>(zoom));
  if (r >= 48 && r <= 63 && r % 2 == 1) Flash();
}

void DrawParticles(uint16_t order, uint16_t row) {
  const int T = (order - FirstOrder(14)) * 64 + row;
  // The glow points are placed anew every frame, so a skipped frame need not place them.
  if (Drawing) {
    PlaceSwirlingGlowPoints(T);
    RenderScene(Scenes[ModelParticle], 0, static_cast<uint16_t>(T), FrameBuffer);
  }
  if (order < EndOrder(14)) {
    const int i = order - FirstOrder(14);
    if (i < 0) return;
    const Shake first = RandomShake(4);
    if (Drawing) BlitKeyed(Pictures[PictureCredit1 + 2 * i], first.x, first.y, 0);
    if (row > 32) {
      const Shake second = RandomShake(4);
      if (Drawing) BlitKeyed(Pictures[PictureCredit1 + 2 * i + 1], second.x, static_cast<int16_t>(100 + second.y), 0);
    }
  }
}

void DrawSphere(uint16_t order, uint16_t row) {
  const int F = (order - FirstOrder(15)) * 64 + row;
  Scenes[ModelSphere].wobblePhase = static_cast<uint8_t>(F);
  if (!Drawing) return;
  RenderScene(Scenes[ModelSphere], 0, static_cast<uint16_t>(F), FrameBuffer);
  if (order == 34 && row >= 48 && row % 2 == 1) Flash();
  if (order == 34 && row == 8) BlitKeyed(Pictures[PictureNotFact], 0, 0, 0);
}

void DrawCapsule(uint16_t order, uint16_t row) {
  if (!Drawing) return;
  if (order < EndOrder(16)) RenderScene(Scenes[ModelCapsule], static_cast<uint16_t>(order - FirstOrder(16)), row, FrameBuffer);
  BlurRowsTimes(BlurPasses(row, 3));
}

void DrawCemetery(uint16_t order, uint16_t row) {
  if (!Drawing) return;
  if (order == 37) RenderScene(Scenes[ModelCemetery], 0, row, FrameBuffer);
  if (order == 38) RenderScene(Scenes[ModelCemetery], 1, row, FrameBuffer);
}

void DrawFlyThrough(uint16_t order, uint16_t row) {
  if (!Drawing || order >= EndOrder(18)) return;
  const int camera = 2 + 4 * (order - FirstOrder(18)) + row / 64;
  RenderScene(Scenes[ModelCemetery], static_cast<uint16_t>(camera), static_cast<uint16_t>(row % 64), FrameBuffer);
}

void DrawSwitchOff(uint16_t order, uint16_t row) {
  if (!Drawing || order >= EndOrder(19)) return;
  if (row < 4) {
    // Row 200 would lie below the frame: the band at row 0 reaches row 199.
    for (int y = 24 * row; y <= 100; ++y) {
      HLine(static_cast<uint16_t>(y), 0, 320, White);
      if (200 - y < FrameHeight) HLine(static_cast<uint16_t>(200 - y), 0, 320, White);
    }
  } else if (row < 8) {
    HLine(100, static_cast<uint16_t>(40 * (row - 4)), static_cast<uint16_t>(320 - 80 * (row - 4)), White);
  } else {
    FrameBuffer[100 * FrameWidth + 160] = static_cast<uint32_t>(64 - row) * 0x02020202u;
  }
}

constexpr int PlaneScene = 12;

using SceneScript = void (*)(uint16_t order, uint16_t row);
const SceneScript Scripts[SceneCount] = {
    DrawBooms,  DrawBrighten, DrawGreyRectangle, DrawEchoFeat,  DrawFoxtrot,  DrawTitle,    DrawTunnel,
    DrawWarpedGrid, DrawRings, DrawPolar,       DrawBands,     DrawPlane,    DrawWords,    DrawParticles,
    DrawSphere, DrawCapsule,  DrawCemetery,      DrawFlyThrough, DrawSwitchOff,
};

}  // namespace

void StartScene(int scene) {
  switch (scene) {
    case 3: Counters.angle = 255; Counters.zoom = 64; break;
    case 7: Counters.step = 0; break;
    case 8: Counters.k1 = 0; Counters.k2 = 0; break;
    case 9: case 11: Counters.time = 0; break;
    case 10: Counters.time = 0; Counters.offset = 0; break;
    case 12:
      EyePosition = MakeVector(0.0f, 0.0f, 0.0f);
      EyeAngles = MakeVector(0.0f, 0.0f, 0.0f);
      break;
    case 14: LastGlowPoint = 100; break;
    default: break;
  }
}

void DrawScene(int scene, uint16_t order, uint16_t row) {
  if (scene >= 1 && scene <= SceneCount) Scripts[scene - 1](order, row);
}

void DrawSceneFlashes(int scene, uint16_t order, uint16_t row) {
  if (scene == PlaneScene) DrawPlaneFlashes(order, row);
}

void SkipScene(int scene, uint16_t order, uint16_t row) {
  Drawing = false;
  DrawScene(scene, order, row);
  DrawSceneFlashes(scene, order, row);
  Drawing = true;
}
