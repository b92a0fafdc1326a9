#pragma once
// The show after loading: the intro, which fades the warning in and out and then
// starts the music, and the nineteen scenes, each drawn frame after frame until
// the music reaches the order at which the next one begins. Orders, budgets and
// the intro's steps are the show table's (app/show_table.h).

void PlayIntro();
// Returns after the frame of the last scene that reached the show's end order has been presented.
void RunTimeline();
// Runs one scene's frame loop (1 to SceneCount; for the timeline and for tests).
void RunScene(int scene);
