#include "app/timeline.h"

#include "app/program_handles.h"
#include "app/pump_messages.h"
#include "app/scene_scripts.h"
#include "app/show_assets.h"
#include "app/show_end.h"
#include "app/show_frames.h"
#include "app/show_start.h"
#include "base/frame_buffer.h"
#include "base/timing.h"
#include "display/window_messages.h"
#include "fx/blits.h"
#include "music/music.h"

const SceneSpan SceneSpans[19] = {
    {4, 0},   {6, 0},   {7, 33},  {8, 0},   {9, 0},   {10, 0},  {14, 25}, {16, 25}, {18, 25}, {22, 25},
    {24, 25}, {28, 25}, {29, 0},  {33, 0},  {35, 0},  {37, 0},  {39, 0},  {43, 0},  {44, 0},
};

namespace {
constexpr int FlyThroughScene = 18;
constexpr int SwitchOffScene = 19;
// The plane waits out its budget inside its own script, before its flashes.
constexpr int PlaneScene = 12;

void ShowWarning(uint16_t brightness, int32_t waitMs) {
  PumpMessages();
  if (!SkippingShow()) BlitScaled(Pictures.warning, 0, 0, brightness);
  PresentShowFrame(SceneLoadingOrIntro);
  Delay(waitMs);
}
}  // namespace

void PlayIntro() {
  for (int i = 0; i <= 127; ++i) ShowWarning(static_cast<uint16_t>(2 * i), 3);
  for (int i = 0; i < 51; ++i) ShowWarning(255, 100);
  for (int i = 127; i >= 0; --i) ShowWarning(static_cast<uint16_t>(2 * i), 3);
  Delay(1000);
  PresentShowFrame(SceneLoadingOrIntro);
  MusicPlay(MainMusic);
}

void RunScene(int scene) {
  const SceneSpan span = SceneSpans[scene - 1];
  // Finer rows for the fly-through only: four steps a row.
  if (scene == FlyThroughScene) MusicSetPositionScaler(MainMusic, 4);
  if (scene == SwitchOffScene) MusicSetPositionScaler(MainMusic, 1);
  StartScene(scene);
  for (;;) {
    PumpMessages();
    const uint16_t order = static_cast<uint16_t>(MusicPosition(MainMusic) & 0xFFFF);
    const uint16_t row = static_cast<uint16_t>(MusicPosition(MainMusic) >> 16);
    ArriveAtShowOrder(order);
    const bool skipping = SkippingShow();
    if (!skipping) FillFrame(0);
    const bool paced = span.budgetMs != 0;
    if (paced) StartStopwatch();
    if (skipping) {
      SkipScene(scene, order, row);
    } else {
      DrawScene(scene, order, row);
    }
    if (paced && scene != PlaneScene) {
      const uint32_t elapsed = LapStopwatch();
      Delay(static_cast<int32_t>(span.budgetMs) - static_cast<int32_t>(elapsed));
    }
    PresentSceneFrame(static_cast<uint8_t>(scene), order, row);
    if (QuitRequested) EndShowAtOnce();
    // The frame that reached the end order was still this scene's.
    if (order == span.endOrder) return;
  }
}

void RunTimeline() {
  for (int scene = 1; scene <= SceneCount; ++scene) RunScene(scene);
}
