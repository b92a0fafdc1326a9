#pragma once
// The command line of vesper-scene.
#include <cstdint>
#include <string>
#include <vector>

struct TextureArgument {
  uint8_t slot;
  std::string fileName;
};

struct SceneArguments {
  std::string sceneFile;
  std::vector<TextureArgument> textures;
  uint16_t camera = 0;
  bool frameGiven = false;  // otherwise the scene's first frame
  uint16_t firstFrame = 0;
  uint16_t lastFrame = 0;
  bool wobble = false;
  uint8_t wobblePhase = 0;
  bool glow = false;
  std::string output;
  bool raw = false;  // .raw output: the frame buffer's 256000 bytes
};

// The most frames in one strip.
constexpr int MaxStripFrames = 100;

// Parses argv; on a usage error prints one line and the usage on standard
// error and exits with status 1; --help prints the manual and exits 0.
SceneArguments ParseSceneArguments(int argc, char** argv);
