#pragma once
// What the show loads from its datafile, written out for the tests on their own (the
// scenes' texture slots as the show's tests have them, app/show_expectations.h), so
// that the content tests do not take the tool's word for it:
// every picture with the room it has on the screen, every scene with its
// texture slots, its cameras and the frames the show draws through them.
#include <string>
#include <vector>

namespace contenttest {

struct PictureRule {
  std::string entry;
  int minWidth, minHeight;
  int maxWidth, maxHeight;
  bool keyed;  // drawn with black as the see-through colour
};

struct SceneRule {
  std::string entry;
  std::vector<std::string> slots;  // texture entry of slot 0, 1, ...
  int cameras;                     // cameras 0 .. cameras - 1 are used
  int lastFrame;                   // frames 0 .. lastFrame of each are drawn
  // Share of the screen that the scene covers, over every camera and frame drawn.
  double leastCover, mostCover;
};

const std::vector<PictureRule>& PictureRules();
const std::vector<SceneRule>& SceneRules();
// Every texture of the scenes, each once.
std::vector<std::string> SceneTextureEntries();

}  // namespace contenttest
