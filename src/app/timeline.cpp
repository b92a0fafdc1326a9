#include "app/timeline.h"

#include "app/live_timing.h"
#include "app/program_handles.h"
#include "app/pump_messages.h"
#include "app/scene_scripts.h"
#include "app/show_assets.h"
#include "app/show_end.h"
#include "app/show_frames.h"
#include "app/show_start.h"
#include "app/show_table.h"
#include "base/frame_buffer.h"
#include "base/timing.h"
#include "display/display.h"
#include "display/window_messages.h"
#include "fx/blits.h"
#include "music/music.h"

namespace {
// The frame that ended the scene before was on one of its flash rows: it is not to be taken over.
bool SceneEndedOnAFlash = false;

void ShowWarning(int brightness, int32_t waitMs) {
  PumpMessages();
  if (!SkippingShow()) BlitScaled(Pictures[PictureWarning], 0, 0, static_cast<uint16_t>(brightness));
  PresentShowFrame(ShowStage::Intro);
  Delay(waitMs);
}
}  // namespace

void PlayIntro() {
  for (const IntroStep& step : IntroSteps) {
    int brightness = step.firstBrightness;
    for (int i = 0; i < step.frames; ++i, brightness += step.brightnessStep) ShowWarning(brightness, step.waitMs);
  }
  Delay(IntroClosingWaitMs);
  PresentShowFrame(ShowStage::Intro);
  // The first scene starts that much before the music is heard as a frame takes from its
  // flip to the screen (nothing where the flip returns as it shows), so that its first
  // frame shows with the first note rather than after it.
  MusicSetPositionLead(static_cast<uint32_t>((LastFrameOnScreenNanos() - LastPresentNanos()) / 1000000));
  MusicPlay(MainMusic);
}

void RunScene(int scene) {
  const TimelineScene& facts = TimelineScenes[scene - 1];
  // The scaler changes where a scene counts rows differently from the one before.
  const uint8_t scalerBefore = scene > 1 ? TimelineScenes[scene - 2].rowScaler : 1;
  if (facts.rowScaler != scalerBefore) MusicSetPositionScaler(MainMusic, facts.rowScaler);
  StartScene(scene);
  const bool paced = facts.wait != PacingWait::None;
  const uint32_t sceneLead = StartSceneLead(static_cast<uint8_t>(scene), facts.budgetMs);
  // A paced scene's first frame reads the music as the frames before it did, at their
  // pace and with their lead, so that the step of the grid it ends on does not depend on
  // how the leads differ; its own lead applies from the wait that ends it (the first frames
  // may then end at once, and the next ones catch up on their steps). Its
  // grid starts from its first order, unless the scene before kept the same budget's grid.
  // The frame that ended the scene before was drawn by it, but where the display lets this
  // scene's first frame take its place on the screen (a page's queued flip), that frame
  // reads the position to be heard when the other was to show: a flash on the scene's
  // first row is then not a refresh or a budget late. In a paced scene that frame waits
  // for nothing and is not one of its paced frames: the next one reads the music with the
  // lead before it and ends on the step the first would have ended on.
  const bool takesOver = scene > 1 && !SkippingShow() && !SceneEndedOnAFlash && LetNextFrameTakeOver();
  const uint32_t leadBefore = MusicPositionLead();
  if (takesOver) {
    MusicSetPositionLead(LeadToShowAt(LastFrameOnScreenNanos()));
  } else if (!paced) {
    MusicSetPositionLead(sceneLead);
  }
  bool takingOver = takesOver && paced;
  bool sceneLeadDue = paced;
  auto startPacedFrame = [&]() {
    StartPacedFrame();
    if (sceneLeadDue) MusicSetPositionLead(sceneLead);
    sceneLeadDue = false;
  };
  const uint16_t budgetBefore = scene > 1 ? TimelineScenes[scene - 2].budgetMs : 0;
  if (paced && facts.budgetMs != budgetBefore) {
    StartPacedGrid(MusicOrderStartNanos(MainMusic, facts.firstOrder));
  }
  for (;;) {
    PumpMessages();
    const uint16_t order = static_cast<uint16_t>(MusicPosition(MainMusic) & 0xFFFF);
    const uint16_t row = static_cast<uint16_t>(MusicPosition(MainMusic) >> 16);
    if (ArriveAtShowOrder(order)) {
      // The first frame of the order started at: frames count from it, and the lead
      // follows the frames from here on, not the unseen ones before (but from the scene's
      // pacing, which the next scene's first lead builds on).
      ResetShowFrames();
      ResetPictureLead();
      StartSceneLead(static_cast<uint8_t>(scene), facts.budgetMs);
      MusicSetPositionLead(0);
    }
    if (SkippingShow()) {
      // Unseen: the counters and shared state move and time passes as for a drawn frame.
      if (paced) startPacedFrame();
      SkipScene(scene, order, row);
      if (paced) WaitOutBudget(facts.budgetMs);
      PresentSceneFrame(static_cast<uint8_t>(scene), order, row);
      if (QuitRequested) EndShowAtOnce();
      if (order == facts.endOrder) return;
      continue;
    }
    // A scene that writes every byte of the frame itself needs no clear first.
    if (!SceneCoversFrame(scene)) FillFrame(0);
    const PacingWait wait = takingOver ? PacingWait::None : facts.wait;
    if (wait != PacingWait::None) startPacedFrame();
    DrawScene(scene, order, row);
    if (wait == PacingWait::BeforeFlashes) WaitOutBudget(facts.budgetMs);
    DrawSceneFlashes(scene, order, row);
    if (wait == PacingWait::AfterDrawing) WaitOutBudget(facts.budgetMs);
    PresentSceneFrame(static_cast<uint8_t>(scene), order, row);
    if (takingOver) MusicSetPositionLead(leadBefore);
    takingOver = false;
    if (QuitRequested) EndShowAtOnce();
    // The frame that reached the end order was still this scene's; a flash of it is seen.
    if (order == facts.endOrder) {
      SceneEndedOnAFlash = IsFlashRow(scene, order, row);
      return;
    }
  }
}

void RunTimeline() {
  SceneEndedOnAFlash = false;
  for (int scene = 1; scene <= SceneCount; ++scene) RunScene(scene);
}
