#pragma once
// The probe's calibration: a window that flashes white at the very moment a click
// leaves the sound device, every half second, so that the probe's reading of a
// picture against a sound can be measured where the true offset is zero.
// Returns the exit status: 0 done, 2 when the display or the sound server fails.
int FlashAndClick(double seconds);
