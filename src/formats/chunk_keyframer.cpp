// Handlers of the keyframer chunks: node tracks, their names and keys.
#include "formats/chunk_handlers.h"
#include "formats/chunk_reader.h"
#include "formats/chunk_table.h"
#include "formats/model_build.h"
#include "formats/model_error.h"

namespace {

// Spline parameter bits; values for the bits above are read and dropped.
constexpr uint16_t ParamTension = 1 << 0;
constexpr uint16_t ParamContinuity = 1 << 1;
constexpr uint16_t ParamBias = 1 << 2;
constexpr uint16_t ParamEaseTo = 1 << 3;
constexpr uint16_t ParamEaseFrom = 1 << 4;

// The fixed part of every key: frame number and parameter flags.
constexpr uint32_t KeyHeaderSize = 6;

// On a missing track the failure is already recorded when null comes back, so callers only have to
// return.
ModelTrack* CurrentTrack() {
  if (ChunkReader.track == nullptr) FailCorruptChunk();
  return ChunkReader.track;
}

// Shared by the six track handlers, which differ only in kind. The track starts with an empty
// name, which a track name chunk among its children replaces.
void StartTrack(uint8_t kind, uint32_t level, uint32_t end) {
  ChunkReader.trackKind = kind;
  Model* model = ChunkReader.model;
  ModelTrack* track = AddModelTrack(model, kind, "", ChunkReader.track);
  if (!CheckRecordCreated(track, model->trackCount)) return;
  // The track has to be current before the walk, since the name, pivot and key handlers below it
  // write to ChunkReader.track.
  ChunkReader.track = track;
  WalkChunks(level, end);
}

// Reads a flag word, then one single for each bit set, lowest bit first. Flags 0x0005 mean tension
// followed by bias, 8 bytes after the word; parameters whose bit is clear are not written.
void ReadSplineParams(SplineParams& params) {
  params.flags = ReadWord();
  for (int bit = 0; bit < 16; ++bit) {
    uint16_t mask = static_cast<uint16_t>(1 << bit);
    if ((params.flags & mask) == 0) continue;
    // Read before the bit is looked at: a value of an unknown bit also takes 4 bytes, and leaving
    // it would shift everything read after it.
    float value = ReadSingle();
    switch (mask) {
      case ParamTension: params.tension = value; break;
      case ParamContinuity: params.continuity = value; break;
      case ParamBias: params.bias = value; break;
      case ParamEaseTo: params.easeTo = value; break;
      case ParamEaseFrom: params.easeFrom = value; break;
      default: break;
    }
  }
}

// The key block of every key chunk: a track header that is dropped, the
// count, then each key's frame, parameters and own data (readKeyData). The
// count is checked against the bytes the keys need at the least (dataSize each).
template <typename Key>
void ReadKeyBlock(Key*& keys, uint16_t& keyCount, uint32_t dataSize, void (*readKeyData)(Key&)) {
  // The dropped header is 2 + 4 + 4 = 10 bytes.
  ReadWord();
  ReadDword();
  ReadDword();
  uint16_t count = static_cast<uint16_t>(ReadDword() & 0xFFFF);
  if (ModelErrorPending()) return;
  // A vector key needs at least 6 + 12 = 18 bytes, so a count of 10 asks for 180 bytes left in the
  // chunk. Checking before the array is replaced keeps a false count from causing a large
  // allocation. The product stays far below 32 bits: 65535 * 22 is about 1.4 million.
  if (static_cast<uint32_t>(count) * (KeyHeaderSize + dataSize) > ChunkBytesLeft()) return FailCorruptChunk();
  if (!ReplaceModelArray(ChunkReader.model, keys, keyCount, count)) return FailNoMemory();
  // The size check covers only the least a key can take. Spline values and longer morph names need
  // more, so a read may still fail midway, and the loop then stops.
  for (uint16_t i = 0; i < count && !ModelErrorPending(); ++i) {
    Key& key = keys[i];
    // The file stores the frame in 32 bits, of which the model keeps the low 16.
    key.frame = static_cast<uint16_t>(ReadDword() & 0xFFFF);
    ReadSplineParams(key.params);
    readKeyData(key);
  }
}

void ReadVectorKey(ModelVectorKey& key) { ReadExchangedTriple(key.value); }

// The angle comes before the axis in the file: four singles, the 16 bytes that ReadRotationKeys
// passes as dataSize.
void ReadRotationKey(ModelRotationKey& key) {
  key.angle = ReadSingle();
  ReadExchangedTriple(key.axis);
}

void ReadScalarKey(ModelScalarKey& key) { key.value = ReadSingle(); }

// The key's data is a zero-terminated name of varying length. If reading it fails, targetName is
// left as it was.
void ReadMorphKey(ModelMorphKey& key) {
  char name[ChunkNameLength + 1];
  if (ReadName(name)) SetModelName(key.targetName, name);
}

}  // namespace

void ReadObjectTrack(uint32_t level, uint32_t end) { StartTrack(TrackKindObject, level, end); }
void ReadCameraTrack(uint32_t level, uint32_t end) { StartTrack(TrackKindCamera, level, end); }
void ReadCameraTargetTrack(uint32_t level, uint32_t end) { StartTrack(TrackKindCameraTarget, level, end); }
void ReadSpotlightTrack(uint32_t level, uint32_t end) { StartTrack(TrackKindSpotlight, level, end); }
void ReadSpotlightTargetTrack(uint32_t level, uint32_t end) { StartTrack(TrackKindSpotlightTarget, level, end); }
void ReadOmnilightTrack(uint32_t level, uint32_t end) { StartTrack(TrackKindOmnilight, level, end); }

// Both ends are read before anything is stored, so a short chunk leaves the model's frame range
// unchanged.
void ReadFramesInfo(uint32_t, uint32_t) {
  Model* model = ChunkReader.model;
  uint32_t start = ReadDword();
  uint32_t end = ReadDword();
  if (ModelErrorPending()) return;
  model->firstFrame = static_cast<uint16_t>(start & 0xFFFF);
  model->lastFrame = static_cast<uint16_t>(end & 0xFFFF);
  // Taken as int because the end may lie before the start; the count is the distance either way.
  // Frames 0 to 100 and 100 to 0 both give 100.
  int difference = static_cast<int>(model->lastFrame) - static_cast<int>(model->firstFrame);
  model->frameCount = static_cast<uint16_t>(difference < 0 ? -difference : difference);
}

// The chunk holds the name, two words that are dropped, and the parent's number.
void ReadTrackName(uint32_t, uint32_t) {
  ModelTrack* track = CurrentTrack();
  char name[ChunkNameLength + 1];
  if (track == nullptr || !ReadName(name)) return;
  SetModelName(track->name, name);
  ReadWord();
  ReadWord();
  uint16_t parent = ReadWord();
  // A failed ReadWord returns 0, which would look like a real parent number, so it is stored only
  // without an error.
  if (!ModelErrorPending()) track->parent = parent;
}

void ReadTrackPivot(uint32_t, uint32_t) {
  ModelTrack* track = CurrentTrack();
  if (track != nullptr) ReadExchangedTriple(track->pivot);
}

// The 12 is the size of a key's own data, three singles, without the 6-byte key header.
void ReadPositionKeys(uint32_t, uint32_t) {
  ModelTrack* track = ChunkReader.track;
  if (track == nullptr) return FailCorruptChunk();
  ReadKeyBlock(track->positionKeys, track->positionKeyCount, 12, ReadVectorKey);
}

void ReadRotationKeys(uint32_t, uint32_t) {
  ModelTrack* track = ChunkReader.track;
  if (track == nullptr) return FailCorruptChunk();
  ReadKeyBlock(track->rotationKeys, track->rotationKeyCount, 16, ReadRotationKey);
}

void ReadScaleKeys(uint32_t, uint32_t) {
  ModelTrack* track = ChunkReader.track;
  if (track == nullptr) return FailCorruptChunk();
  ReadKeyBlock(track->scaleKeys, track->scaleKeyCount, 12, ReadVectorKey);
}

void ReadFovKeys(uint32_t, uint32_t) {
  ModelTrack* track = ChunkReader.track;
  if (track == nullptr) return FailCorruptChunk();
  ReadKeyBlock(track->fovKeys, track->fovKeyCount, 4, ReadScalarKey);
}

void ReadRollKeys(uint32_t, uint32_t) {
  ModelTrack* track = ChunkReader.track;
  if (track == nullptr) return FailCorruptChunk();
  ReadKeyBlock(track->rollKeys, track->rollKeyCount, 4, ReadScalarKey);
}

// The least a morph key's data can take is 1 byte, the terminating zero of an empty name.
void ReadMorphKeys(uint32_t, uint32_t) {
  ModelTrack* track = ChunkReader.track;
  if (track == nullptr) return FailCorruptChunk();
  ReadKeyBlock(track->morphKeys, track->morphKeyCount, 1, ReadMorphKey);
}

void SkipHideKeys(uint32_t, uint32_t) {
  // Hide keys are not used; the walk continues after the chunk.
}

void ReadTrackNumber(uint32_t, uint32_t) {
  ModelTrack* track = CurrentTrack();
  if (track == nullptr) return;
  uint16_t number = ReadWord();
  // As with the parent, the 0 of a failed read must not pass for a node number.
  if (!ModelErrorPending()) track->nodeNumber = number;
}
