// LoadModel and FreeModel: the whole file is read into memory with one read,
// walked chunk by chunk into a new Model, and the arrays and name links are
// built afterwards.
#include <cstdio>
#include <cstdlib>

#include "formats/chunk_reader.h"
#include "formats/chunk_table.h"
#include "formats/model.h"
#include "formats/model_build.h"
#include "formats/model_error.h"

namespace {

// The size of one chunk header.
constexpr uint32_t MinimumFileSize = 6;

// Face corners must name vertices of their own object, or everything that
// draws the faces would read outside the vertex array.
bool FaceCornersInRange(const Model* model) {
  for (const ModelObject* object = model->objectList; object != nullptr; object = object->next) {
    for (uint16_t i = 0; i < object->faceCount; ++i) {
      const ModelFace& face = object->faces[i];
      if (face.a >= object->vertexCount || face.b >= object->vertexCount || face.c >= object->vertexCount) {
        return false;
      }
    }
  }
  return true;
}

// Files up to this size keep every offset of the walk inside 32 bits.
constexpr unsigned long LargestFileSize = 0xFFFFFFF0ul;

// The file's size; false when it cannot be found or is too large to address.
bool FileSize(std::FILE* file, uint32_t& size) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long end = std::ftell(file);
  if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  if (static_cast<unsigned long>(end) > LargestFileSize) return false;
  size = static_cast<uint32_t>(end);
  return true;
}

// Walks a whole file held in buffer into a new Model and builds its arrays and
// links; model is set whenever a Model could be made.
bool ReadModelBytes(Model*& model, const uint8_t* buffer, uint32_t size) {
  Model* loaded = NewModel();
  if (loaded == nullptr) {
    SetModelError(ModelErrorNoMemory);
    return false;
  }
  StartChunkReader(buffer, size, loaded);
  if (size < MinimumFileSize) {
    // Not even one chunk header: no 3DS file, however short.
    SetModelError(ModelErrorNot3ds);
  } else {
    // The top level ends one byte early: a single stray byte after the last
    // chunk is ignored.
    WalkChunks(0, size - 1);
  }

  if (!FinishModel(loaded)) {
    SetModelError(ModelErrorNoMemory);
  } else if (!ModelErrorPending() && !FaceCornersInRange(loaded)) {
    SetModelError(ModelErrorCorrupt);
  }
  StartChunkReader(nullptr, 0, nullptr);
  model = loaded;
  return !ModelErrorPending();
}

}  // namespace

bool LoadModel(Model*& model, const char* fileName) {
  if (ModelErrorPending()) return false;
  if (fileName == nullptr || fileName[0] == '\0') {
    SetModelError(ModelErrorEmptyName);
    return false;
  }
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) {
    SetModelError(ModelErrorCannotOpen);
    return false;
  }
  uint32_t size = 0;
  if (!FileSize(file, size)) {
    SetModelError(ModelErrorCannotRead);
    std::fclose(file);
    return false;
  }
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
  if (buffer == nullptr) {
    SetModelError(ModelErrorNoMemory);
    std::fclose(file);
    return false;
  }
  if (std::fread(buffer, 1, size, file) != size) {
    SetModelError(ModelErrorCannotRead);
    std::free(buffer);
    std::fclose(file);
    return false;
  }

  const bool loaded = ReadModelBytes(model, buffer, size);
  std::free(buffer);
  std::fclose(file);
  return loaded;
}

bool LoadModelFromMemory(Model*& model, const void* bytes, size_t size) {
  if (ModelErrorPending()) return false;
  if (size > LargestFileSize) {
    SetModelError(ModelErrorCannotRead);
    return false;
  }
  return ReadModelBytes(model, static_cast<const uint8_t*>(bytes), static_cast<uint32_t>(size));
}

bool FreeModel(Model*& model) {
  if (ModelErrorPending()) return false;
  if (model == nullptr) {
    SetModelError(ModelErrorCannotFree);
    return false;
  }
  ReleaseModel(model);
  model = nullptr;
  return true;
}
