#pragma once
// Inside the display layer only: where the window's events come from (SDL on the
// desktop, the page in the browser). Each event becomes a message in the window's queue.

// True when events can arrive at all.
bool WindowEventsFlow();
// Posts every event that waits as a message; never blocks.
void TakeWindowEvents();
// Waits for one event and posts it; false when none can come.
bool WaitForWindowEvent();
