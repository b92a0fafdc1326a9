#pragma once
// The show after loading: the intro, which fades the warning in and out and then
// starts the music, and the nineteen scenes, each drawn frame after frame until
// the music reaches the order at which the next one begins.
#include <cstdint>

struct SceneSpan {
  uint16_t endOrder;     // the first frame at this order is the scene's last
  uint16_t budgetMs;     // paced scenes wait out this much per frame; 0: not paced
};
// Scene k (1 to 19) is entry k - 1.
extern const SceneSpan SceneSpans[19];

void PlayIntro();
// Returns after the frame of scene 19 that reached order 44 has been presented.
void RunTimeline();
// Runs one scene's frame loop (for the timeline and for tests).
void RunScene(int scene);
