#pragma once
// The show's six 3D scenes as models for our 3DS writer. Each scene's
// materials come in the order of its texture slots; its cameras and key
// ranges cover every frame the show draws of it.
#include <string>
#include <vector>

#include "formats/model.h"

struct SceneMaterial {
  const char* name;         // material name in the file
  const char* textureFile;  // the entry's file name, at most 12 characters
};

// Adds the materials in slot order.
void AddMaterials(Model* model, const std::vector<SceneMaterial>& materials);
std::vector<std::string> MaterialNames(const std::vector<SceneMaterial>& materials);

Model* MakeSpin1Scene();     // frames 0..191, camera 0
Model* MakeSpin2Scene();     // frames 0..319, camera 0
Model* MakeSphereScene();    // frames 0..191, camera 0; object 1 wobbles
Model* MakeParticleScene();  // frames 0..319, camera 0 looking at the origin
Model* MakeCapsuleScene();   // cameras 0 and 1, frames 0..63
Model* MakeCemeteryScene();  // cameras 0..17, frames 0..63

// The sixteen projects greeted on the cemetery's stones, in stone order.
extern const char* const GreetingNames[16];
// The stone (0..15) whose greeting the file "_greet01" .. "_greet16" shows, or -1.
int GreetingStoneOf(const std::string& file);
