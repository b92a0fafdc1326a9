// The 3DS reader over memory: any input gives a model or an error code, never a read
// or write outside the input or the model's arrays; a model read without error has
// every face corner, material index and track index inside its arrays.
#include <cstdint>

#include "formats/model.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Model* model = nullptr;
  const bool loaded = LoadModelFromMemory(model, data, size);
  const int32_t code = TakeModelError();
  FUZZ_CHECK(loaded == (code == 0));
  FUZZ_CHECK(code == 0 || (code >= 3 && code <= 6));
  if (model == nullptr) {
    FUZZ_CHECK(!loaded);
    return 0;
  }
  for (uint16_t i = 0; i < model->objectCount; ++i) {
    const ModelObject* object = model->objects[i];
    FUZZ_CHECK(object != nullptr);
    FUZZ_CHECK(object->trackIndex == 0 || object->trackIndex < model->trackCount);
    for (uint16_t f = 0; f < object->faceCount; ++f) {
      const ModelFace& face = object->faces[f];
      if (loaded) FUZZ_CHECK(face.a < object->vertexCount && face.b < object->vertexCount && face.c < object->vertexCount);
      FUZZ_CHECK(face.materialIndex == 0 || face.materialIndex < model->materialCount);
    }
    // Every vertex is touched, so that an array shorter than its count shows.
    volatile float sum = 0;
    for (uint16_t v = 0; v < object->vertexCount; ++v) sum = sum + object->vertices[v].u;
  }
  for (uint16_t i = 0; i < model->cameraCount; ++i) {
    const ModelCamera* camera = model->cameras[i];
    FUZZ_CHECK(camera->positionTrack == ModelNoTrack || camera->positionTrack < model->trackCount);
    FUZZ_CHECK(camera->targetTrack == ModelNoTrack || camera->targetTrack < model->trackCount);
  }
  for (uint16_t i = 0; i < model->trackCount; ++i) FUZZ_CHECK(model->tracks[i] != nullptr);
  FUZZ_CHECK(FreeModel(model));
  FUZZ_CHECK(model == nullptr);
  return 0;
}
