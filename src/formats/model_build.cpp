/*
 * Creates the records and arrays of a Model, links them by name and frees them. The Add functions
 * share one routine that allocates a zeroed record, hangs it on its list and counts it.
 * FinishModel needs the completed lists: it first builds the pointer arrays, then resolves names
 * to indices in those arrays through hash maps. The lists own the records and the arrays only
 * refer to them, so ReleaseModel frees by walking the lists.
 */
#include "formats/model_build.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

// Null can mean an empty request or a failed allocation, so callers must test the count themselves
// to tell them apart, as BuildArray does. A null model allocates without counting, which NewModel
// needs while there is no Model yet.
void* AllocateModelMemory(Model* model, size_t count, size_t size) {
  if (count == 0) return nullptr;
  void* memory = std::calloc(count, size);
  if (memory != nullptr && model != nullptr) model->totalBytes += static_cast<uint32_t>(count * size);
  return memory;
}

// count and size must be those of the allocation, or totalBytes drifts from what is really held.
void ReleaseModelMemory(Model* model, void* memory, size_t count, size_t size) {
  if (memory == nullptr) return;
  std::free(memory);
  if (model != nullptr) model->totalBytes -= static_cast<uint32_t>(count * size);
}

Model* NewModel() {
  Model* model = static_cast<Model*>(AllocateModelMemory(nullptr, 1, sizeof(Model)));
  // The model counts its own record, so a new one starts at sizeof(Model) and not at 0.
  if (model != nullptr) model->totalBytes = sizeof(Model);
  return model;
}

namespace {

// last must be the list's tail, because its next is overwritten and records behind it would be
// lost. Giving it makes the append constant in time; without it the whole list is walked. The
// count rises only once the record is linked, so a failed attempt leaves list and count as they
// were.
template <typename T>
T* AppendRecord(Model* model, T*& head, uint16_t& count, T* last) {
  if (count == 0xFFFF) return nullptr;  // the count and every index must stay 16-bit
  T* record = static_cast<T*>(AllocateModelMemory(model, 1, sizeof(T)));
  if (record == nullptr) return nullptr;
  if (head == nullptr) {
    head = record;
  } else {
    if (last == nullptr) {
      last = head;
      while (last->next != nullptr) last = last->next;
    }
    last->next = record;
  }
  ++count;
  return record;
}

// Fills a fresh array of count pointers from a list; false when out of memory.
template <typename T>
bool BuildArray(Model* model, T**& array, T* head, uint16_t count) {
  if (array != nullptr) ReleaseModelMemory(model, array, count, sizeof(T*));
  array = nullptr;
  if (count == 0) return true;
  array = static_cast<T**>(AllocateModelMemory(model, count, sizeof(T*)));
  if (array == nullptr) return false;
  uint16_t index = 0;
  // The test on index keeps the writes inside the array even if the list were longer than count.
  for (T* record = head; record != nullptr && index < count; record = record->next) array[index++] = record;
  return true;
}

// Name to index of the last record so named (later ones overwrite earlier ones).
using NameIndex = std::unordered_map<std::string, uint16_t>;

}  // namespace

ModelObject* AddModelObject(Model* model, const char* name, ModelObject* last) {
  ModelObject* object = AppendRecord(model, model->objectList, model->objectCount, last);
  if (object != nullptr) SetModelName(object->name, name);
  return object;
}

ModelCamera* AddModelCamera(Model* model, const char* name, ModelCamera* last) {
  ModelCamera* camera = AppendRecord(model, model->cameraList, model->cameraCount, last);
  if (camera != nullptr) SetModelName(camera->name, name);
  return camera;
}

ModelLight* AddModelLight(Model* model, const char* name, ModelLight* last) {
  ModelLight* light = AppendRecord(model, model->lightList, model->lightCount, last);
  if (light != nullptr) SetModelName(light->name, name);
  return light;
}

ModelMaterial* AddModelMaterial(Model* model, const char* name, ModelMaterial* last) {
  ModelMaterial* material = AppendRecord(model, model->materialList, model->materialCount, last);
  if (material != nullptr) SetModelName(material->name, name);
  return material;
}

// The kind must be right by the time FinishModel runs, which uses it to tell camera nodes from
// camera target nodes.
ModelTrack* AddModelTrack(Model* model, uint8_t kind, const char* name, ModelTrack* last) {
  ModelTrack* track = AppendRecord(model, model->trackList, model->trackCount, last);
  if (track != nullptr) {
    track->kind = kind;
    SetModelName(track->name, name);
  }
  return track;
}

// On failure the arrays built so far stay with the model, where ReleaseModel finds them, and no
// names are linked.
bool FinishModel(Model* model) {
  if (!BuildArray(model, model->objects, model->objectList, model->objectCount) ||
      !BuildArray(model, model->cameras, model->cameraList, model->cameraCount) ||
      !BuildArray(model, model->lights, model->lightList, model->lightCount) ||
      !BuildArray(model, model->materials, model->materialList, model->materialCount) ||
      !BuildArray(model, model->tracks, model->trackList, model->trackCount)) {
    return false;
  }

  NameIndex materialByName;
  // With materials named "red" at 0 and 3, faces naming "red" get index 3.
  for (uint16_t i = 0; i < model->materialCount; ++i) materialByName[model->materials[i]->name] = i;
  NameIndex trackByName, cameraTrackByName, targetTrackByName;
  for (uint16_t i = 0; i < model->trackCount; ++i) {
    const ModelTrack* track = model->tracks[i];
    // This map takes nodes of every kind and serves the objects. Cameras need separate maps,
    // because their position and target nodes are both looked up by the camera's name.
    trackByName[track->name] = i;
    if (track->kind == TrackKindCamera) cameraTrackByName[track->name] = i;
    if (track->kind == TrackKindCameraTarget) targetTrackByName[track->name] = i;
  }

  for (uint16_t i = 0; i < model->objectCount; ++i) {
    ModelObject* object = model->objects[i];
    for (uint16_t f = 0; f < object->faceCount; ++f) {
      ModelFace& face = object->faces[f];
      auto match = materialByName.find(face.materialName);
      // Without a match the index stays 0, which is also the first material's index; only
      // comparing names tells the two cases apart.
      if (match != materialByName.end()) face.materialIndex = match->second;
    }
    auto match = trackByName.find(object->name);
    if (match != trackByName.end()) object->trackIndex = match->second;
  }
  for (uint16_t i = 0; i < model->cameraCount; ++i) {
    ModelCamera* camera = model->cameras[i];
    // Track 0 is a valid node, so the zero fill cannot stand for a missing one.
    camera->positionTrack = ModelNoTrack;
    camera->targetTrack = ModelNoTrack;
    auto position = cameraTrackByName.find(camera->name);
    if (position != cameraTrackByName.end()) camera->positionTrack = position->second;
    auto target = targetTrackByName.find(camera->name);
    if (target != targetTrackByName.end()) camera->targetTrack = target->second;
  }
  return true;
}

// Each next pointer is read before its record is freed. A model that FinishModel has not completed
// can be released too, since its unbuilt arrays are null and free ignores null.
void ReleaseModel(Model* model) {
  if (model == nullptr) return;
  for (ModelObject* object = model->objectList; object != nullptr;) {
    ModelObject* next = object->next;
    std::free(object->vertices);
    std::free(object->faces);
    std::free(object);
    object = next;
  }
  std::free(model->objects);
  for (ModelCamera* camera = model->cameraList; camera != nullptr;) {
    ModelCamera* next = camera->next;
    std::free(camera);
    camera = next;
  }
  std::free(model->cameras);
  for (ModelLight* light = model->lightList; light != nullptr;) {
    ModelLight* next = light->next;
    std::free(light);
    light = next;
  }
  std::free(model->lights);
  for (ModelMaterial* material = model->materialList; material != nullptr;) {
    ModelMaterial* next = material->next;
    std::free(material);
    material = next;
  }
  std::free(model->materials);
  for (ModelTrack* track = model->trackList; track != nullptr;) {
    ModelTrack* next = track->next;
    std::free(track->positionKeys);
    std::free(track->rotationKeys);
    std::free(track->scaleKeys);
    std::free(track->morphKeys);
    std::free(track->fovKeys);
    std::free(track->rollKeys);
    std::free(track);
    track = next;
  }
  std::free(model->tracks);
  std::free(model);
}
