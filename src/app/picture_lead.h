#pragma once
// Pictures in step with the sound heard: a frame drawn from the music's position is
// shown some time after the position was read (the drawing, a scene's wait for its
// budget, the present). The music is asked for the position that will be heard when
// the frame shows, half a frame interval early, so that a flash lands within half a
// frame of its accent on either side instead of up to a whole frame after it.
#include <cstdint>

// Called as a scene starts, before its first frame reads the position: a paced scene's
// frames show about a budget after the read and a budget apart, the others a refresh
// interval apart; the frames that follow refine it.
void StartSceneLead(uint8_t scene, uint16_t budgetMs);
// Called after every presented frame with its scene (0 and 20 read no position).
void FollowPresentedFrame(uint8_t scene);
// Forgets the frames followed so far (tests that run the show more than once).
void ResetPictureLead();
