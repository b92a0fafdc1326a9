#pragma once
// The show's 2D pictures, each made for where the show draws it.
#include "canvas.h"

// 317 x 197: shaken by up to 3 pixels right and down, they stay on the screen.
constexpr int ShakenWidth = 317;
constexpr int ShakenHeight = 197;

Canvas MakeBoom(int index);  // 0..3, one for each opening hit
Canvas MakeBrighten();
Canvas MakeWarning();
Canvas MakeInterference1();
Canvas MakeInterference2();
Canvas MakeEcho();
Canvas MakeFeat();
Canvas MakeFoxtrot();
// The title halves, drawn at (5..9, 45..49) and (165..169, 45..49).
Canvas MakeTitleHalf(int half);
// Scene 13's words, turned and zoomed about the screen centre; stored turned by
// half a turn so that they read upright at angle 0.
Canvas MakeWord(int index);
// Keyed pictures: black is see-through.
Canvas MakeNotFact();
// Credits of member 0..3 (alpha, bravo, delta, kilo): part 1 the handle at the
// top, part 2 what the member made, drawn 100 rows lower.
Canvas MakeCredit(int member, int part);
