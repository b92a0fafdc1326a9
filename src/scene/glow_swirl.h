#pragma once
// The particle scene's glow points for frame T: 101 points swirling within 20 units
// of the origin. The show's script places them each frame; make-content's contact
// sheet places them the same way.

// GlowPoints entry k := 20 x (sin(T/2 + k), sin(T/3 + k), sin(T/5 + k/2)), formed in
// double, angles in radians, stored as singles. LastGlowPoint is left as it is.
void PlaceSwirlingGlowPoints(int frame);
