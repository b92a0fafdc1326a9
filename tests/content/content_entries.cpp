#include "content_entries.h"

#include <algorithm>
#include <cstdio>

#include "app/show_expectations.h"

namespace contenttest {

namespace {

PictureRule Exactly(const std::string& entry, int width, int height, bool keyed = false) {
  return {entry, width, height, width, height, keyed};
}

// Drawn at x from `x` to x + 3 (or 4) and y likewise: the picture must end on the
// screen whatever the shake, and should cover most of the room it has.
PictureRule Shaken(const std::string& entry, int lastX, int lastY, int spanX, int spanY, bool keyed = false) {
  const int maxWidth = 320 - lastX, maxHeight = 200 - lastY;
  return {entry, std::min(spanX, maxWidth) * 3 / 4, std::min(spanY, maxHeight) * 3 / 4, maxWidth, maxHeight, keyed};
}

std::vector<PictureRule> MakePictureRules() {
  std::vector<PictureRule> rules;
  for (int i = 0; i < 4; ++i) rules.push_back(Shaken("gfx/pictures/boom" + std::to_string(i) + ".tga", 3, 3, 320, 200));
  rules.push_back(Shaken("gfx/pictures/brighten.tga", 3, 3, 320, 200));
  for (const char* name : {"tunnel", "potential", "grid", "plane"}) {
    rules.push_back(Exactly(std::string("gfx/2d_tex/") + name + ".tga", 256, 256));
  }
  for (const char* name : {"gfx/warning.tga", "gfx/fxpix/interf1.tga", "gfx/fxpix/interf2.tga", "gfx/texts/echo.tga",
                           "gfx/texts/feat.tga", "gfx/texts/foxtrot.tga", "gfx/texts/0here.tga",
                           "gfx/texts/1comes.tga", "gfx/texts/2the.tga", "gfx/texts/3pain.tga"}) {
    rules.push_back(Exactly(name, 320, 200));
  }
  rules.push_back(Exactly("gfx/texts/not_fact.tga", 320, 200, true));
  // The credits: part 1 at (0..3, 0..3) above part 2 at (0..3, 100..103).
  for (const char* member : {"alpha", "bravo", "delta", "kilo"}) {
    rules.push_back(Shaken(std::string("gfx/texts/c_") + member + "1.tga", 3, 3, 320, 100, true));
    rules.push_back(Shaken(std::string("gfx/texts/c_") + member + "2.tga", 3, 103, 320, 100, true));
  }
  // The title: "ves" at (5..9, 45..49), "per" at (165..169, 45..49), side by side.
  rules.push_back(Shaken("gfx/texts/_ves.tga", 9, 49, 150, 100));
  rules.push_back(Shaken("gfx/texts/_per.tga", 169, 49, 150, 100));
  for (const std::string& texture : SceneTextureEntries()) rules.push_back(Exactly(texture, 256, 256));
  return rules;
}

// The texture entries of each slot of a scene, as the show's tests write them down.
std::vector<std::string> SlotsOf(const std::string& scene) {
  for (const showtest::ModelEntries& model : showtest::SceneSlotEntries()) {
    if (scene == model.scene) return std::vector<std::string>(model.textures.begin(), model.textures.end());
  }
  return {};
}

std::vector<SceneRule> MakeSceneRules() {
  std::vector<SceneRule> rules;
  // Over the warped grid and the polar pattern: seen whole, never filling the screen.
  rules.push_back({"3d/spin1/spin1.3ds", {}, 1, 191, 0.02, 0.5});
  rules.push_back({"3d/spin2/spin2.3ds", {}, 1, 319, 0.02, 0.5});
  rules.push_back({"3d/sphere/sphere.3ds", {}, 1, 191, 0.03, 0.8});
  rules.push_back({"3d/particle/particle.3ds", {}, 1, 319, 0.3, 1.0});
  rules.push_back({"3d/capsule/capsule.3ds", {}, 2, 63, 0.03, 0.9});
  rules.push_back({"3d/cemetery/cemetery.3ds", {}, 18, 63, 0.3, 1.0});
  for (SceneRule& rule : rules) rule.slots = SlotsOf(rule.entry);
  return rules;
}

}  // namespace

std::vector<std::string> SceneTextureEntries() {
  std::vector<std::string> entries;
  for (const SceneRule& scene : SceneRules()) {
    for (const std::string& slot : scene.slots) {
      if (std::find(entries.begin(), entries.end(), slot) == entries.end()) entries.push_back(slot);
    }
  }
  return entries;
}

const std::vector<PictureRule>& PictureRules() {
  static const std::vector<PictureRule> rules = MakePictureRules();
  return rules;
}

const std::vector<SceneRule>& SceneRules() {
  static const std::vector<SceneRule> rules = MakeSceneRules();
  return rules;
}

}  // namespace contenttest
