#pragma once
// Additive glowing discs drawn over the finished 3D geometry.
#include <cstdint>

// Adds round(radius - distance) x 10 (kept in 8 bits) to blue, green and red
// of every pixel within radius of (cx, cy), each limited to 255; the fourth
// byte is left alone. No depth test. Pixels off the screen are skipped; a
// centre given as the low 16 bits of a negative coordinate lies far off.
void DrawGlow(uint16_t cx, uint16_t cy, uint8_t radius, uint32_t* frameBuffer);
