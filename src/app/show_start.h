#pragma once
// Starting the show at a pattern order instead of its beginning. Everything before
// that order still runs, in virtual time, but nothing is drawn, presented or mixed:
// the scripts move their counters, the random generator and the shared state as
// a whole run does, so the first frame of the order is the whole run's frame.
#include <cstdint>

// The last order the show can start at: the one before the order that ends it.
uint16_t LastStartOrder();

// Before RunShow, with virtual time started: the run skips to the first frame of
// order. arrived, when not null, is called there, before that frame is drawn (the
// music is heard again by then). Frame numbers and times then count from 0.
void StartShowAtOrder(uint16_t order, void (*arrived)());
// True from StartShowAtOrder until the first frame of its order.
bool SkippingShow();
// The frame loop read order: arrives when it is the order skipped to (or later), and
// returns true for that frame alone; the caller then starts counting frames again.
bool ArriveAtShowOrder(uint16_t order);
// Milliseconds of the clock at the arrival (0 for a run from the start).
uint32_t ShowStartMs();
// A run from the beginning again (tests that run the show more than once).
void ForgetShowStart();
