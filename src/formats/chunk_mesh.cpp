// Handlers of the mesh object, light and camera chunks.
#include "formats/chunk_handlers.h"
#include "formats/chunk_ids.h"
#include "formats/chunk_reader.h"
#include "formats/chunk_table.h"
#include "formats/model_build.h"
#include "formats/model_error.h"

namespace {

// Bytes of one entry in the vertex, face, face-index and mapping lists.
constexpr uint32_t VertexEntrySize = 12;
// Three vertex indices and a flag word, 2 bytes each.
constexpr uint32_t FaceEntrySize = 8;
constexpr uint32_t FaceIndexSize = 2;
constexpr uint32_t MappingEntrySize = 8;

// Face flag bits.
constexpr uint16_t FaceCaVisible = 1 << 0;
constexpr uint16_t FaceBcVisible = 1 << 1;
constexpr uint16_t FaceAbVisible = 1 << 2;
constexpr uint16_t FaceUWrap = 1 << 3;
constexpr uint16_t FaceVWrap = 1 << 4;

// The object the data chunk belongs to; a data chunk before any object
// makes the file corrupt.
ModelObject* CurrentObject() {
  // Returns null once the failure is recorded; each caller tests for it before touching the
  // object.
  if (ChunkReader.object == nullptr) FailCorruptChunk();
  return ChunkReader.object;
}

// A list's count, checked against the bytes its entries need.
bool ReadListCount(uint16_t& count, uint32_t entrySize) {
  count = ReadWord();
  if (ModelErrorPending()) return false;
  // 100 faces need 800 bytes; with fewer left the file is corrupt. As the whole list is known to
  // fit, the loops that follow read without testing for errors. The largest product, 65535 * 12,
  // fits easily in 32 bits.
  if (static_cast<uint32_t>(count) * entrySize > ChunkBytesLeft()) {
    FailCorruptChunk();
    return false;
  }
  return true;
}

}  // namespace

// The name comes before the chunk that tells what the object is, so it is kept in ChunkReader for
// the mesh, light or camera handler called during the walk.
void ReadObjectBlock(uint32_t level, uint32_t end) {
  if (!ReadName(ChunkReader.objectName)) return;
  WalkChunks(level, end);
}

void ReadObjectMesh(uint32_t level, uint32_t end) {
  Model* model = ChunkReader.model;
  ModelObject* object = AddModelObject(model, ChunkReader.objectName, ChunkReader.object);
  if (!CheckRecordCreated(object, model->objectCount)) return;
  // Set before the walk: the vertex, face and matrix handlers fill whatever object is current.
  ChunkReader.object = object;
  WalkChunks(level, end);
}

void ReadVertexList(uint32_t, uint32_t) {
  ModelObject* object = CurrentObject();
  uint16_t count;
  if (object == nullptr || !ReadListCount(count, VertexEntrySize)) return;
  // A mesh without vertices is refused, as is one with an empty face list below.
  if (count == 0) return FailCorruptChunk();
  if (!ReplaceModelArray(ChunkReader.model, object->vertices, object->vertexCount, count)) return FailNoMemory();
  for (uint16_t i = 0; i < count; ++i) {
    ModelVertex& vertex = object->vertices[i];
    vertex.x = ReadSingle();
    // z is read before y because the file exchanges the two, as TripleFileOrder describes.
    vertex.z = ReadSingle();
    vertex.y = ReadSingle();
  }
}

void ReadFaceList(uint32_t level, uint32_t end) {
  ModelObject* object = CurrentObject();
  uint16_t count;
  if (object == nullptr || !ReadListCount(count, FaceEntrySize)) return;
  if (count == 0) return FailCorruptChunk();
  if (!ReplaceModelArray(ChunkReader.model, object->faces, object->faceCount, count)) return FailNoMemory();
  for (uint16_t i = 0; i < count; ++i) {
    ModelFace& face = object->faces[i];
    face.a = ReadWord();
    face.b = ReadWord();
    face.c = ReadWord();
    // Flags of 0x0006 make edges ab and bc visible and leave ca hidden, with no wrapping.
    uint16_t flags = ReadWord();
    face.abVisible = (flags & FaceAbVisible) != 0;
    face.bcVisible = (flags & FaceBcVisible) != 0;
    face.caVisible = (flags & FaceCaVisible) != 0;
    face.uWrap = (flags & FaceUWrap) != 0;
    face.vWrap = (flags & FaceVWrap) != 0;
  }
  // Child chunks follow the face entries within the same chunk. They are walked last because the
  // material list among them refers to faces by index.
  WalkChunks(level, end);
}

// Gives one material name to each face listed. Faces in no list keep the name they had.
void ReadFacesMappingList(uint32_t, uint32_t) {
  ModelObject* object = CurrentObject();
  char materialName[ChunkNameLength + 1];
  uint16_t count;
  if (object == nullptr || !ReadName(materialName) || !ReadListCount(count, FaceIndexSize)) return;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t faceIndex = ReadWord();
    // Also catches a list that comes before any faces, since faceCount is then 0 and every index
    // is too large.
    if (faceIndex >= object->faceCount) return FailCorruptChunk();
    SetModelName(object->faces[faceIndex].materialName, materialName);
  }
}

// The coordinates go into the existing vertices, so the vertex list has to come first. Fewer pairs
// than vertices are accepted, and the remaining vertices keep their u and v; more would write past
// the array.
void ReadMappingCoordinates(uint32_t, uint32_t) {
  ModelObject* object = CurrentObject();
  uint16_t count;
  if (object == nullptr || !ReadListCount(count, MappingEntrySize)) return;
  if (count == 0 || count > object->vertexCount) return FailCorruptChunk();
  for (uint16_t i = 0; i < count; ++i) {
    object->vertices[i].u = ReadSingle();
    object->vertices[i].v = ReadSingle();
  }
}

void ReadObjectMatrix(uint32_t, uint32_t) {
  ModelObject* object = CurrentObject();
  if (object == nullptr) return;
  // The table gives each single its place: the second one read goes to row 0, column 2, and the
  // fourth to row 2, column 0.
  for (const MatrixCell& cell : MatrixFileOrder) object->meshMatrix[cell.row][cell.column] = ReadSingle();
}

void ReadObjectVisibility(uint32_t, uint32_t) {
  ModelObject* object = CurrentObject();
  if (object == nullptr) return;
  // The byte marks a hidden object, so 0 means visible.
  object->visible = ReadByte() == 0;
}

void ReadLight(uint32_t, uint32_t) {
  // Only the light's name is kept; its position and children are skipped.
  Model* model = ChunkReader.model;
  ModelLight* light = AddModelLight(model, ChunkReader.objectName, ChunkReader.light);
  if (!CheckRecordCreated(light, model->lightCount)) return;
  ChunkReader.light = light;
}

// The fixed part is eight singles, 32 bytes: position, target, bank and lens. Children start right
// after it, so all of it must be consumed before the walk.
void ReadCamera(uint32_t level, uint32_t end) {
  Model* model = ChunkReader.model;
  ModelCamera* camera = AddModelCamera(model, ChunkReader.objectName, ChunkReader.camera);
  if (!CheckRecordCreated(camera, model->cameraCount)) return;
  ChunkReader.camera = camera;
  ReadExchangedTriple(camera->position);
  ReadExchangedTriple(camera->target);
  camera->bank = ReadSingle();
  camera->lens = ReadSingle();
  WalkChunks(level, end);
}
