#include "app/scene_scripts.h"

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
  uint16_t angle, zoom;  // the grey rectangle
  uint16_t step;         // the tunnel
  uint32_t k1, k2;       // the warped grid
  uint16_t time;         // the rings, the polar pattern, the bands
  uint8_t offset;        // the polar pattern
};
SceneCounters Counters;
// False while a run skips ahead: the scripts move their counters, draw their random
// values and keep the state later scenes read, but leave the pictures out.
bool Drawing = true;

constexpr uint32_t White = 0xFFFFFFFFu;

void Flash() { FillFrame(255); }
// The show's table says where each scene flashes.
bool FlashRow(ShowScene scene, uint16_t order, uint16_t row) { return IsFlashRow(scene, order, row); }

// A scene's orders as the show's table gives them; the scripts count from the first.
uint16_t FirstOrder(ShowScene scene) { return FirstOrderOf(scene); }
uint16_t EndOrder(ShowScene scene) { return EndOrderOf(scene); }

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

// A step of 0.02 radians formed in double and rounded once to single.
float StepAngle(float angle, double step) { return static_cast<float>(static_cast<double>(angle) + step); }

// Blur passes that grow to the middle of the pattern and shrink again.
int BlurPasses(uint16_t row, int divisor) {
  return (row < PatternRows / 2 ? row : PatternRows - row) / divisor + 1;
}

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
  if (order >= EndOrder(SceneBooms)) return;
  const Shake at = RandomShake(4);
  if (Drawing) BlitScaled(Pictures[PictureBoom0 + order - FirstOrder(SceneBooms)], at.x, at.y, static_cast<uint16_t>(255 - 4 * row));
}

void DrawBrighten(uint16_t order, uint16_t row) {
  if (order == OrderOf(BrightenFadeInOrder)) {
    const Shake at = RandomShake(4);
    if (Drawing) BlitScaled(Pictures[PictureBrighten], at.x, at.y, static_cast<uint16_t>(4 * row));
  } else if (order == OrderOf(BrightenWashOutOrder)) {
    const Shake at = RandomShake(4);
    if (Drawing) BlitAdditive(Pictures[PictureBrighten], at.x, at.y, static_cast<uint16_t>(4 * row));
  }
}

void DrawGreyRectangle(uint16_t order, uint16_t row) {
  // The work buffer is kept even when skipping: the scene's last frame turns the grey
  // of the frame before.
  if (order != EndOrder(SceneGreyRectangle)) FillWork(static_cast<uint8_t>(255 - 4 * row));
  if (Drawing) RotoZoom(WorkBuffer, static_cast<uint8_t>(Counters.angle), static_cast<uint8_t>(Counters.zoom));
  if (Counters.zoom > 1) --Counters.zoom;
  if (Counters.angle > 1) --Counters.angle;
}

void DrawEchoFeat(uint16_t order, uint16_t row) {
  if (!Drawing) return;
  if (FlashRow(SceneEchoFeat, order, row)) {
    Flash();
  } else {
    BlitScaled(row < FeatFromRow ? Pictures[PictureEcho] : Pictures[PictureFeat], 0, 0, 255);
  }
}

void DrawFoxtrot(uint16_t order, uint16_t row) {
  if (!Drawing) return;
  if (FlashRow(SceneFoxtrot, order, row)) {
    Flash();
  } else {
    BlitScaled(Pictures[PictureFoxtrot], 0, 0, 255);
  }
}

void DrawTitle(uint16_t order, uint16_t row) {
  const Shake first = RandomShake(5);
  if (Drawing) BlitScaled(Pictures[PictureTitle1], static_cast<int16_t>(5 + first.x), static_cast<int16_t>(45 + first.y), 255);
  if (row >= TitleSecondHalfRow) {
    const Shake second = RandomShake(5);
    if (Drawing) BlitScaled(Pictures[PictureTitle2], static_cast<int16_t>(165 + second.x), static_cast<int16_t>(45 + second.y), 255);
  }
  if (Drawing && FlashRow(SceneTitle, order, row)) Flash();
}

void DrawTunnel(uint16_t order, uint16_t) {
  EyeMatrix = MatRotateXYZ(MatIdentity(), EyeAngles);
  // The grid's shade bytes of the tunnel's last frame (the one at its end order) stay
  // for the warped grid, which writes only u and v.
  if (Drawing || order == EndOrder(SceneTunnel)) CastTunnelGrid(EyePosition, EyeMatrix);
  if (Drawing) RenderWarpGridOverBlack(Pictures[PictureTunnel]);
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
    RenderWarpGridOverBlack(Pictures[PictureGrid]);
    RenderScene(Scenes[ModelSpin1], 0, static_cast<uint16_t>((order - FirstOrder(SceneWarpedGrid)) * PatternRows + row), FrameBuffer);
    if (order == OrderOf(GridBlurOrder)) BlurRowsTimes(BlurPasses(row, 2));
  }
  Counters.k1 += 8;
  Counters.k2 -= 4;
}

void DrawRings(uint16_t order, uint16_t row) {
  if (Drawing) {
    uint16_t x1, y1, x2, y2;
    InterferenceCentres(Counters.time, &x1, &y1, &x2, &y2);
    RingInterference(RingTable, x1, y1, x2, y2);
    if (const uint32_t* picture = FullScreenPixels(Pictures[PictureInterf1])) {
      InvertByMask(picture, MaskSense::InvertWhereSet);
    } else {
      FillFrame(0);  // the frame is not cleared before this scene
    }
    if (FlashRow(SceneRings, order, row)) Flash();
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
  if (Drawing && FlashRow(ScenePolar, order, row)) {
    Flash();
  } else if (Drawing) {
    if (!PolarPatternDraws(Pictures[PicturePotential])) FillFrame(0);  // the frame is not cleared before this scene
    PolarPattern(points, Counters.offset, Pictures[PicturePotential]);
    RenderScene(Scenes[ModelSpin2], 0, static_cast<uint16_t>((order - FirstOrder(ScenePolar)) * PatternRows + row), FrameBuffer);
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
    RenderWarpGridOverBlack(Pictures[PicturePlane]);
  }
  EyePosition.x = static_cast<float>(static_cast<double>(EyePosition.x) - 1.0);
  EyePosition.z = static_cast<float>(static_cast<double>(EyePosition.z) - 1.0);
  EyeAngles.x = StepAngle(EyeAngles.x, -0.02);
  EyeAngles.y = StepAngle(EyeAngles.y, -0.02);
}

// After the plane's pacing wait.
void DrawPlaneFlashes(uint16_t order, uint16_t row) {
  if (!Drawing) return;
  if (FlashRow(ScenePlane, order, row)) Flash();
}

void DrawWords(uint16_t order, uint16_t r) {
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
  if (FlashRow(SceneWords, order, r)) Flash();
}

void DrawParticles(uint16_t order, uint16_t row) {
  const int T = (order - FirstOrder(SceneParticles)) * PatternRows + row;
  // The glow points are placed anew every frame, so a skipped frame need not place them.
  if (Drawing) {
    PlaceSwirlingGlowPoints(T);
    RenderScene(Scenes[ModelParticle], 0, static_cast<uint16_t>(T), FrameBuffer);
  }
  if (order < EndOrder(SceneParticles)) {
    const int i = order - FirstOrder(SceneParticles);
    if (i < 0) return;
    const Shake first = RandomShake(4);
    if (Drawing) BlitKeyed(Pictures[PictureCredit1 + 2 * i], first.x, first.y, 0);
    if (row >= SecondCreditFromRow) {
      const Shake second = RandomShake(4);
      if (Drawing) BlitKeyed(Pictures[PictureCredit1 + 2 * i + 1], second.x, static_cast<int16_t>(100 + second.y), 0);
    }
  }
}

void DrawSphere(uint16_t order, uint16_t row) {
  const int F = (order - FirstOrder(SceneSphere)) * PatternRows + row;
  Scenes[ModelSphere].wobblePhase = static_cast<uint8_t>(F);
  if (!Drawing) return;
  RenderScene(Scenes[ModelSphere], 0, static_cast<uint16_t>(F), FrameBuffer);
  if (FlashRow(SceneSphere, order, row)) Flash();
  if (order == OrderOf(NotFactOrder) && row == NotFactRow) BlitKeyed(Pictures[PictureNotFact], 0, 0, 0);
}

void DrawCapsule(uint16_t order, uint16_t row) {
  if (!Drawing) return;
  if (order < EndOrder(SceneCapsule)) {
    RenderScene(Scenes[ModelCapsule], static_cast<uint16_t>(order - FirstOrder(SceneCapsule)), row, FrameBuffer);
  }
  BlurRowsTimes(BlurPasses(row, 3));
}

void DrawCemetery(uint16_t order, uint16_t row) {
  if (!Drawing) return;
  // A camera an order; nothing at the end order.
  if (order >= FirstOrder(SceneCemetery) && order < EndOrder(SceneCemetery)) {
    RenderScene(Scenes[ModelCemetery], static_cast<uint16_t>(order - FirstOrder(SceneCemetery)), row, FrameBuffer);
  }
}

void DrawFlyThrough(uint16_t order, uint16_t row) {
  if (!Drawing || order >= EndOrder(SceneFlyThrough)) return;
  // After the cameras of the scene before, one every 64 row steps.
  const int camera = CamerasOf(SceneCemetery) + SceneFacts(SceneFlyThrough).rowScaler * (order - FirstOrder(SceneFlyThrough)) +
                     row / PatternRows;
  RenderScene(Scenes[ModelCemetery], static_cast<uint16_t>(camera), static_cast<uint16_t>(row % PatternRows), FrameBuffer);
}

void DrawSwitchOff(uint16_t order, uint16_t row) {
  if (!Drawing || order >= EndOrder(SceneSwitchOff)) return;
  if (row < SwitchOffLineFromRow) {
    // Row 200 would lie below the frame: the band at row 0 reaches row 199.
    for (int y = 24 * row; y <= 100; ++y) {
      HLine(static_cast<uint16_t>(y), 0, 320, White);
      if (200 - y < FrameHeight) HLine(static_cast<uint16_t>(200 - y), 0, 320, White);
    }
  } else if (row < SwitchOffDotFromRow) {
    const int step = row - SwitchOffLineFromRow;
    HLine(100, static_cast<uint16_t>(40 * step), static_cast<uint16_t>(320 - 80 * step), White);
  } else {
    FrameBuffer[100 * FrameWidth + 160] = static_cast<uint32_t>(PatternRows - row) * 0x02020202u;
  }
}

using SceneScript = void (*)(uint16_t order, uint16_t row);
const SceneScript Scripts[SceneCount] = {
    DrawBooms,  DrawBrighten, DrawGreyRectangle, DrawEchoFeat,  DrawFoxtrot,  DrawTitle,    DrawTunnel,
    DrawWarpedGrid, DrawRings, DrawPolar,       DrawBands,     DrawPlane,    DrawWords,    DrawParticles,
    DrawSphere, DrawCapsule,  DrawCemetery,      DrawFlyThrough, DrawSwitchOff,
};

}  // namespace

void StartScene(int scene) {
  switch (scene) {
    case SceneGreyRectangle: Counters.angle = 255; Counters.zoom = 64; break;
    case SceneTunnel: Counters.step = 0; break;
    case SceneWarpedGrid: Counters.k1 = 0; Counters.k2 = 0; break;
    case SceneRings: case SceneBands: Counters.time = 0; break;
    case ScenePolar: Counters.time = 0; Counters.offset = 0; break;
    case ScenePlane:
      EyePosition = MakeVector(0.0f, 0.0f, 0.0f);
      EyeAngles = MakeVector(0.0f, 0.0f, 0.0f);
      break;
    case SceneParticles: LastGlowPoint = 100; break;
    default: break;
  }
}

bool SceneCoversFrame(int scene) {
  switch (scene) {
    case SceneTunnel: case SceneWarpedGrid: case SceneRings: case ScenePolar: case SceneBands: case ScenePlane: return true;
    default: return false;
  }
}

void DrawScene(int scene, uint16_t order, uint16_t row) {
  if (scene >= 1 && scene <= SceneCount) Scripts[scene - 1](order, row);
}

void DrawSceneFlashes(int scene, uint16_t order, uint16_t row) {
  if (scene == ScenePlane) DrawPlaneFlashes(order, row);
}

void SkipScene(int scene, uint16_t order, uint16_t row) {
  Drawing = false;
  DrawScene(scene, order, row);
  DrawSceneFlashes(scene, order, row);
  Drawing = true;
}
