/*
 * Turns a 3DS chunk tree into handler calls: a table maps each known id to a name and a handler,
 * and a recursive walk reads one header after another, then calls the handler or descends into the
 * children. The walk shares ChunkReader with the handlers. It narrows limit to the current chunk
 * before passing control on and restores it afterwards, so a read cannot leave its chunk. An error
 * code set at one level ends the enclosing levels too, because each loop tests it before reading
 * another header.
 */
#include "formats/chunk_table.h"

#include "formats/chunk_handlers.h"
#include "formats/chunk_ids.h"
#include "formats/chunk_reader.h"
#include "formats/model_error.h"

namespace {

// Real files nest six deep; a crafted file must not exhaust the stack.
constexpr uint32_t DeepestLevel = 2 * 32;

// A null handler suits a chunk whose payload starts at once with child headers; one with fields
// before its children needs a handler to read them.
struct ChunkEntry {
  uint16_t id;
  const char* name;
  ChunkHandler handler;
};

// Sorted by id.
const ChunkEntry ChunkTable[] = {
    {ChunkFloatColour, "RGB float color", ReadFloatColour},
    {ChunkByteColour, "RGB byte color", ReadByteColour},
    {ChunkWordValue, "WORD value", ReadWordValue},
    {ChunkBackgroundColour, "Background color", nullptr},
    {ChunkAmbientColour, "Ambient color", nullptr},
    {ChunkEditor, "Editor", nullptr},
    {ChunkObjectBlock, "Object block", ReadObjectBlock},
    {ChunkObjectMesh, "Object mesh", ReadObjectMesh},
    {ChunkVertexList, "Vertex list", ReadVertexList},
    {ChunkFaceList, "Face list", ReadFaceList},
    {ChunkFacesMapping, "Faces mapping list", ReadFacesMappingList},
    {ChunkMappingCoordinates, "Mapping coordinates list", ReadMappingCoordinates},
    {ChunkObjectMatrix, "Object transformation matrix", ReadObjectMatrix},
    {ChunkObjectVisibility, "Object visibility", ReadObjectVisibility},
    {ChunkLight, "Light", ReadLight},
    {ChunkCamera, "Camera", ReadCamera},
    {ChunkMain, "Main", nullptr},
    {ChunkMaterialName, "Material name", ReadMaterialName},
    {ChunkMaterialAmbient, "Material ambient color", ReadMaterialAmbient},
    {ChunkMaterialTexture, "Material texture data", ReadMaterialTexture},
    {ChunkTextureFile, "Texture map filename", ReadTextureFileName},
    {ChunkMaterialBlock, "Material block", ReadMaterialBlock},
    {ChunkKeyframer, "Keyframer", nullptr},
    {ChunkObjectTrack, "Object track info", ReadObjectTrack},
    {ChunkCameraTrack, "Camera position track info", ReadCameraTrack},
    {ChunkCameraTargetTrack, "Camera target track info", ReadCameraTargetTrack},
    {ChunkSpotlightTrack, "Spotlight(?) position track info", ReadSpotlightTrack},
    {ChunkSpotlightTargetTrack, "Spotlight(?) target position track info", ReadSpotlightTargetTrack},
    {ChunkOmnilightTrack, "Omnilight(?) positition track info", ReadOmnilightTrack},
    {ChunkFramesInfo, "Frames info", ReadFramesInfo},
    {ChunkTrackName, "Track name", ReadTrackName},
    {ChunkTrackPivot, "Track pivot point", ReadTrackPivot},
    {ChunkPositionKeys, "Track position keys", ReadPositionKeys},
    {ChunkRotationKeys, "Track rotate keys", ReadRotationKeys},
    {ChunkScaleKeys, "Track scale keys", ReadScaleKeys},
    {ChunkFovKeys, "Track camera FOV keys", ReadFovKeys},
    {ChunkRollKeys, "Track camera roll keys", ReadRollKeys},
    {ChunkMorphKeys, "Track morph keys", ReadMorphKeys},
    {ChunkHideKeys, "Track hide keys", SkipHideKeys},
    {ChunkTrackNumber, "Track number", ReadTrackNumber},
};

}  // namespace

// The scan is linear, so the result does not depend on the table's order.
ChunkLookUp LookUpChunk(uint16_t id) {
  if (id >= ChunkFloatColour) {
    for (const ChunkEntry& entry : ChunkTable) {
      if (entry.id == id) return {true, entry.name, entry.handler};
    }
  }
  return {false, "Unknown", nullptr};
}

void WalkChunks(uint32_t level, uint32_t end) {
  // The step below adds 2 per nesting, so levels 0, 2 ... 64 are walked and 66 is refused.
  if (level > DeepestLevel) {
    FailCorruptChunk();
    return;
  }
  while (ChunkReader.position < end && !ModelErrorPending()) {
    uint32_t start = ChunkReader.position;
    // The bytes are counted up to limit, which at the top level lies one byte beyond end.
    if (ChunkBytesLeft() < ChunkHeaderSize) {
      FailCorruptChunk();
      return;
    }
    uint16_t id = ReadWord();
    uint32_t length = ReadDword();
    // The id is tested before the length, so that a run of zero bytes is not
    // taken for an empty but valid file.
    if (level == 0 && id != ChunkMain) {
      SetModelError(ModelErrorNot3ds);
      return;
    }
    // Only this level ends here; the level above moves on to its own chunk's end.
    if (length == 0) return;
    // The length includes the header. Comparing with limit - start avoids a wrap: start 100 plus
    // length 0xFFFFFFF0 would come out as 84.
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
    // Skips whatever a handler left unread, and unknown chunks whole.
    if (!ModelErrorPending()) ChunkReader.position = chunkEnd;
  }
}
