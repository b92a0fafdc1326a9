#pragma once
// Creating model records and arrays, shared by the 3DS reader and by the
// tools and tests that make models to write. Everything is allocated
// zero-filled and counted in the model's byte total.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/model.h"

// Zero-filled memory for count elements of size bytes, added to the model's
// byte total; null when count is 0 or the memory is not there.
void* AllocateModelMemory(Model* model, size_t count, size_t size);
// Gives memory from AllocateModelMemory back and takes it off the byte total.
void ReleaseModelMemory(Model* model, void* memory, size_t count, size_t size);

// Replaces an array of the model (keys, vertices, faces) by count zero-filled
// elements and sets its count. False when the memory is not there; the array
// is then null with count 0.
template <typename T>
bool ReplaceModelArray(Model* model, T*& array, uint16_t& arrayCount, uint16_t count) {
  ReleaseModelMemory(model, array, arrayCount, sizeof(T));
  array = nullptr;
  arrayCount = 0;
  if (count == 0) return true;
  array = static_cast<T*>(AllocateModelMemory(model, count, sizeof(T)));
  if (array == nullptr) return false;
  arrayCount = count;
  return true;
}

// Copies a name into a record's field, cut to the field's length.
template <size_t N>
void SetModelName(char (&field)[N], const char* name) {
  size_t length = std::strlen(name);
  if (length > N - 1) length = N - 1;
  std::memcpy(field, name, length);
  field[length] = '\0';
}

// A new empty model; null when the memory is not there.
Model* NewModel();

// Appends a zero-filled record of its kind to the model's list, after last
// when given (the reader passes its current record), otherwise after the
// list's tail. Null when the memory is not there or the model already holds
// 65535 records of that kind.
ModelObject* AddModelObject(Model* model, const char* name, ModelObject* last = nullptr);
ModelCamera* AddModelCamera(Model* model, const char* name, ModelCamera* last = nullptr);
ModelLight* AddModelLight(Model* model, const char* name, ModelLight* last = nullptr);
ModelMaterial* AddModelMaterial(Model* model, const char* name, ModelMaterial* last = nullptr);
ModelTrack* AddModelTrack(Model* model, uint8_t kind, const char* name, ModelTrack* last = nullptr);

// Builds the arrays of pointers from the lists and links faces to materials,
// objects to tracks and cameras to their position and target tracks by
// name. False when the memory is not there.
bool FinishModel(Model* model);

// Releases a model and everything it owns (no error code involved).
void ReleaseModel(Model* model);
