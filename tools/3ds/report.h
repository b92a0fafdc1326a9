#pragma once
// What vesper-3ds prints about one file: the reader's result and the model it gave.
#include <cstdint>
#include <cstdio>
#include <cstring>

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
  for (uint16_t i = 0; i < object.faceCount; ++i) {
    const char* name = object.faces[i].materialName;
    if (name[0] == '\0') continue;
    bool seen = false;
    for (uint16_t j = 0; j < i && !seen; ++j) {
      seen = std::strcmp(object.faces[j].materialName, name) == 0;
    }
    if (!seen) use(name);
  }
}

const char* TrackKindName(uint8_t kind);
