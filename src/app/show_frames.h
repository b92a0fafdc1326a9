#pragma once
// Every frame the show presents, from the first loading frame to the closing black
// one, goes through PresentShowFrame, so that a capture can follow the show frame
// by frame: which scene drew it, at which music position, with which random values.
#include <cstdint>

#include "app/show_random.h"
#include "app/show_table.h"

// Where in the show a frame comes from.
enum class ShowStage : uint8_t { Loading, Intro, Scenes, Closing };

// Scene numbers beside those of the timeline (1 to SceneCount).
constexpr uint8_t SceneLoadingOrIntro = 0;
constexpr uint8_t SceneClosingFrame = SceneCount + 1;

struct ShowFrame {
  uint64_t number;      // counted from 0, the first loading frame (or the first frame of the order started at)
  uint32_t timeMs;      // clock reading just before presenting (from the start at an order)
  uint8_t scene;        // 0 loading and intro, then the scenes, SceneClosingFrame the closing black frame
  bool hasPosition;     // order and row hold what the frame loop read
  uint16_t order, row;
  const uint32_t* frameBuffer;
  const FrameRandoms* randoms;
  ShowStage stage;      // tells loading from the intro, which share scene 0
};

// Presents the frame buffer on the show's window, then waits for the next refresh tick
// where the show paces presents itself; the observer sees the frame after it is shown,
// and the picture lead follows it.
// Loading, intro and closing frames, which have no music position.
void PresentShowFrame(ShowStage stage);
void PresentSceneFrame(uint8_t scene, uint16_t order, uint16_t row);

using ShowFrameObserver = void (*)(const ShowFrame& frame, void* context);
// observer(frame, context) sees every frame after it is shown; null: none.
void SetShowFrameObserver(ShowFrameObserver observer, void* context);
// The frame count starts again at 0 (the first frame of an order started at, tests
// that run the show more than once); nothing else is reset.
void ResetShowFrames();
