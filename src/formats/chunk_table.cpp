#include "formats/chunk_table.h"

#include "formats/chunk_handlers.h"
#include "formats/chunk_reader.h"
#include "formats/model_error.h"

namespace {

constexpr uint16_t MainChunk = 0x4D4D;
constexpr uint32_t ChunkHeaderSize = 6;
// Real files nest six deep; a crafted file must not exhaust the stack.
constexpr uint32_t DeepestLevel = 2 * 32;

struct ChunkEntry {
  uint16_t id;
  const char* name;
  ChunkHandler handler;
};

// Sorted by id.
const ChunkEntry ChunkTable[] = {
    {0x0010, "RGB float color", ReadFloatColour},
    {0x0011, "RGB byte color", ReadByteColour},
    {0x0030, "WORD value", ReadWordValue},
    {0x1200, "Background color", nullptr},
    {0x2100, "Ambient color", nullptr},
    {0x3D3D, "Editor", nullptr},
    {0x4000, "Object block", ReadObjectBlock},
    {0x4100, "Object mesh", ReadObjectMesh},
    {0x4110, "Vertex list", ReadVertexList},
    {0x4120, "Face list", ReadFaceList},
    {0x4130, "Faces mapping list", ReadFacesMappingList},
    {0x4140, "Mapping coordinates list", ReadMappingCoordinates},
    {0x4160, "Object transformation matrix", ReadObjectMatrix},
    {0x4165, "Object visibility", ReadObjectVisibility},
    {0x4600, "Light", ReadLight},
    {0x4700, "Camera", ReadCamera},
    {0x4D4D, "Main", nullptr},
    {0xA000, "Material name", ReadMaterialName},
    {0xA010, "Material ambient color", ReadMaterialAmbient},
    {0xA200, "Material texture data", ReadMaterialTexture},
    {0xA300, "Texture map filename", ReadTextureFileName},
    {0xAFFF, "Material block", ReadMaterialBlock},
    {0xB000, "Keyframer", nullptr},
    {0xB002, "Object track info", ReadObjectTrack},
    {0xB003, "Camera position track info", ReadCameraTrack},
    {0xB004, "Camera target track info", ReadCameraTargetTrack},
    {0xB005, "Spotlight(?) position track info", ReadSpotlightTrack},
    {0xB006, "Spotlight(?) target position track info", ReadSpotlightTargetTrack},
    {0xB007, "Omnilight(?) positition track info", ReadOmnilightTrack},
    {0xB008, "Frames info", ReadFramesInfo},
    {0xB010, "Track name", ReadTrackName},
    {0xB013, "Track pivot point", ReadTrackPivot},
    {0xB020, "Track position keys", ReadPositionKeys},
    {0xB021, "Track rotate keys", ReadRotationKeys},
    {0xB022, "Track scale keys", ReadScaleKeys},
    {0xB023, "Track camera FOV keys", ReadFovKeys},
    {0xB024, "Track camera roll keys", ReadRollKeys},
    {0xB026, "Track morph keys", ReadMorphKeys},
    {0xB029, "Track hide keys", SkipHideKeys},
    {0xB030, "Track number", ReadTrackNumber},
};

}  // namespace

ChunkLookUp LookUpChunk(uint16_t id) {
  if (id >= 0x0010) {
    for (const ChunkEntry& entry : ChunkTable) {
      if (entry.id == id) return {true, entry.name, entry.handler};
    }
  }
  return {false, "Unknown", nullptr};
}

void WalkChunks(uint32_t level, uint32_t end) {
  if (level > DeepestLevel) {
    FailCorruptChunk();
    return;
  }
  while (ChunkReader.position < end && !ModelErrorPending()) {
    uint32_t start = ChunkReader.position;
    if (ChunkBytesLeft() < ChunkHeaderSize) {
      FailCorruptChunk();
      return;
    }
    uint16_t id = ReadWord();
    uint32_t length = ReadDword();
    // The id is tested before the length, so that a run of zero bytes is not
    // taken for an empty but valid file.
    if (level == 0 && id != MainChunk) {
      SetModelError(ModelErrorNot3ds);
      return;
    }
    if (length == 0) return;
    if (length < ChunkHeaderSize || length > ChunkReader.limit - start) {
      FailCorruptChunk();
      return;
    }
    uint32_t chunkEnd = start + length;
    ChunkLookUp chunk = LookUpChunk(id);
    if (chunk.known) {
      uint32_t outerLimit = ChunkReader.limit;
      ChunkReader.limit = chunkEnd;
      if (chunk.handler != nullptr) {
        chunk.handler(level + 2, chunkEnd);
      } else {
        WalkChunks(level + 2, chunkEnd);
      }
      ChunkReader.limit = outerLimit;
    }
    if (!ModelErrorPending()) ChunkReader.position = chunkEnd;
  }
}
