#pragma once
// What vesper-3ds prints about one file: the reader's result and the model it gave.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/model.h"

struct ModelReport {
  const char* fileName;
  bool loaded;         // LoadModel's result
  int32_t errorCode;   // the code taken after the load, 0 when it succeeded
  const Model* model;  // null when the reader gave none
};

void PrintTextReport(std::FILE* out, const ModelReport& report);
void PrintJsonReport(std::FILE* out, const ModelReport& report);

// The material names used by an object's faces, in the order of first use,
// each once; calls use(name) for each.
template <typename Use>
void ForEachUsedMaterial(const ModelObject& object, Use use) {
  std::vector<const char*> seen;
  for (uint16_t i = 0; i < object.faceCount; ++i) {
    const char* name = object.faces[i].materialName;
    if (name[0] == '\0') continue;
    bool known = false;
    for (const char* earlier : seen) known = known || std::strcmp(earlier, name) == 0;
    if (known) continue;
    seen.push_back(name);
    use(name);
  }
}

const char* TrackKindName(uint8_t kind);
