// Handlers of the colour, value and material chunks.
#include "formats/chunk_handlers.h"
#include "formats/chunk_reader.h"
#include "formats/chunk_table.h"
#include "formats/model_build.h"

namespace {

// The material a data chunk belongs to; one before any material makes the file corrupt.
ModelMaterial* CurrentMaterial() {
  // Callers get null with the error already set and only need to return.
  if (ChunkReader.material == nullptr) FailCorruptChunk();
  return ChunkReader.material;
}

}  // namespace

// Leaves lastColour alone, so a colour given in bytes is the one the enclosing chunk picks up.
void ReadFloatColour(uint32_t, uint32_t) {
  // Read for completeness; nothing uses colours given as reals.
  ReadSingle();
  ReadSingle();
  ReadSingle();
}

// Parks the colour in ChunkReader, because this chunk can stand under different parents and does
// not know which of them wants it.
void ReadByteColour(uint32_t, uint32_t) {
  ChunkReader.lastColour[0] = ReadByte();
  ChunkReader.lastColour[1] = ReadByte();
  ChunkReader.lastColour[2] = ReadByte();
}

void ReadWordValue(uint32_t, uint32_t) { ChunkReader.lastWord = ReadWord(); }

void ReadMaterialName(uint32_t, uint32_t) {
  ModelMaterial* material = CurrentMaterial();
  char name[ChunkNameLength + 1];
  if (material == nullptr || !ReadName(name)) return;
  SetModelName(material->name, name);
}

// The colour itself is in a child chunk, so the children are walked first and lastColour is copied
// afterwards.
void ReadMaterialAmbient(uint32_t level, uint32_t end) {
  ModelMaterial* material = CurrentMaterial();
  if (material == nullptr) return;
  WalkChunks(level, end);
  for (int i = 0; i < 4; ++i) material->ambient[i] = ChunkReader.lastColour[i];
}

// Two children matter here: the file name handler writes straight into the material, while the
// percentage arrives through lastWord and is fetched after the walk.
void ReadMaterialTexture(uint32_t level, uint32_t end) {
  ModelMaterial* material = CurrentMaterial();
  if (material == nullptr) return;
  WalkChunks(level, end);
  material->texturePercent = ChunkReader.lastWord;
}

void ReadTextureFileName(uint32_t, uint32_t) {
  ModelMaterial* material = CurrentMaterial();
  char name[ChunkNameLength + 1];
  if (material == nullptr || !ReadName(name)) return;
  SetModelName(material->textureFile, name);
}

// Makes the new material current before walking, so that the name, ambient and texture chunks
// inside the block find it.
void ReadMaterialBlock(uint32_t level, uint32_t end) {
  Model* model = ChunkReader.model;
  ModelMaterial* material = AddModelMaterial(model, "", ChunkReader.material);
  if (!CheckRecordCreated(material, model->materialCount)) return;
  ChunkReader.material = material;
  WalkChunks(level, end);
}
