#pragma once
// Drains the window's message queue without blocking; called at the top of every
// frame of the intro and the timeline. On the quit message (the window was closed,
// by Escape or by the window manager) it stops the music and ends the program with
// status 0.
void PumpMessages();
