#pragma once
// What plays between loading and the end until the real timeline of scenes is
// here: the music from the datafile with the ray-cast tunnel turning to its rows.
// It uses the same frame loop as the timeline: pump, read the position, clear,
// draw, present, then the Escape check.
[[noreturn]] void PlayStandInShow();
