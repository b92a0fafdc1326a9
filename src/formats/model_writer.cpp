/*
 * Encodes a Model as the bytes of a 3DS file and hands them on to be written to disk. Chunks are
 * opened with a length of 0 that is filled in on closing, so children are nested by writing them
 * between the two calls. Records are taken from the linked lists, not from the pointer arrays, so
 * encoding does not depend on FinishModel. Links between records go out as names, not as the
 * resolved indices. Coordinates return to the file's axis order on the way out.
 */
#include "formats/model_writer.h"

#include <cstring>
#include <string>

#include "base/file_io.h"
#include "base/little_endian.h"
#include "formats/chunk_ids.h"

namespace {

constexpr uint32_t FileVersion = 3;

using Bytes = std::vector<uint8_t>;

// Copying the bits avoids reading a float through an integer pointer, and PutLe32 fixes the byte
// order: 1.0 goes out as 00 00 80 3F.
void PutSingle(Bytes& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutLe32(out, bits);
}

// The zero byte is what ReadName searches for, so it is written even for an empty name.
void PutName(Bytes& out, const char* name) {
  out.insert(out.end(), name, name + std::strlen(name));
  out.push_back(0);
}

// A stored triple goes out in the file's order of the axes, as the reader takes it in.
void PutTriple(Bytes& out, const float (&triple)[3]) {
  // The file's (1, 2, 3) is held as (1, 3, 2) and goes out as 1, 2, 3 again.
  for (const int component : TripleFileOrder) PutSingle(out, triple[component]);
}

// Starts a chunk and returns where its length goes; EndChunk fills it in.
size_t BeginChunk(Bytes& out, uint16_t id) {
  // An offset stays valid while the vector grows; a pointer would not survive a reallocation.
  size_t start = out.size();
  PutLe16(out, id);
  PutLe32(out, 0);
  return start;
}

// The length counts the six header bytes and everything appended since, so a chunk must be closed
// after its children and before its next sibling starts. A chunk holding one dword gets length 10.
void EndChunk(Bytes& out, size_t start) {
  uint32_t length = static_cast<uint32_t>(out.size() - start);
  for (int i = 0; i < 4; ++i) out[start + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
}

void PutDwordChunk(Bytes& out, uint16_t id, uint32_t value) {
  size_t chunk = BeginChunk(out, id);
  PutLe32(out, value);
  EndChunk(out, chunk);
}

void PutMaterial(Bytes& out, const ModelMaterial& material) {
  size_t block = BeginChunk(out, ChunkMaterialBlock);
  size_t name = BeginChunk(out, ChunkMaterialName);
  PutName(out, material.name);
  EndChunk(out, name);

  // The ambient chunk has no values of its own; the colour is a child chunk of three bytes, and
  // the fourth stored byte is left out.
  size_t ambient = BeginChunk(out, ChunkMaterialAmbient);
  size_t colour = BeginChunk(out, ChunkByteColour);
  for (int i = 0; i < 3; ++i) PutLe8(out, material.ambient[i]);
  EndChunk(out, colour);
  EndChunk(out, ambient);

  // Either value alone is enough to write the chunk. With neither, a reader's zero-filled record
  // already says the same.
  if (material.textureFile[0] != '\0' || material.texturePercent != 0) {
    size_t texture = BeginChunk(out, ChunkMaterialTexture);
    size_t percent = BeginChunk(out, ChunkWordValue);
    PutLe16(out, material.texturePercent);
    EndChunk(out, percent);
    size_t file = BeginChunk(out, ChunkTextureFile);
    PutName(out, material.textureFile);
    EndChunk(out, file);
    EndChunk(out, texture);
  }
  EndChunk(out, block);
}

// The bits run from the last edge to the first: ca is 1, bc 2 and ab 4. A face with all edges
// visible and u wrapping gives 1 + 2 + 4 + 8 = 15.
uint16_t FaceFlags(const ModelFace& face) {
  return static_cast<uint16_t>((face.caVisible ? 1 : 0) | (face.bcVisible ? 2 : 0) | (face.abVisible ? 4 : 0) |
                               (face.uWrap ? 8 : 0) | (face.vWrap ? 16 : 0));
}

// The records have no flag for mapping, so it is inferred from the values. Leaving out a list of
// zeros loses nothing, as 0 is also what an unmapped vertex holds.
bool HasMapping(const ModelObject& object) {
  for (uint16_t i = 0; i < object.vertexCount; ++i) {
    if (object.vertices[i].u != 0.0f || object.vertices[i].v != 0.0f) return true;
  }
  return false;
}

// One faces mapping list per material name, in the order the names first
// appear; faces without a material name are in none.
void PutFacesMapping(Bytes& out, const ModelObject& object) {
  // For faces named red, blue, red, the first pass collects 0 and 2, the second collects 1, and
  // the third finds its face already written.
  std::vector<bool> written(object.faceCount, false);
  for (uint16_t first = 0; first < object.faceCount; ++first) {
    const char* name = object.faces[first].materialName;
    if (written[first] || name[0] == '\0') continue;
    std::vector<uint16_t> faces;
    // Starting at first is enough: an earlier face of the same name would already have collected
    // this one.
    for (uint16_t i = first; i < object.faceCount; ++i) {
      if (!written[i] && std::strcmp(object.faces[i].materialName, name) == 0) {
        faces.push_back(i);
        written[i] = true;
      }
    }
    size_t mapping = BeginChunk(out, ChunkFacesMapping);
    PutName(out, name);
    PutLe16(out, static_cast<uint16_t>(faces.size()));
    for (uint16_t face : faces) PutLe16(out, face);
    EndChunk(out, mapping);
  }
}

void PutObject(Bytes& out, const ModelObject& object) {
  size_t block = BeginChunk(out, ChunkObjectBlock);
  PutName(out, object.name);
  size_t mesh = BeginChunk(out, ChunkObjectMesh);

  if (object.vertexCount > 0) {
    size_t vertices = BeginChunk(out, ChunkVertexList);
    PutLe16(out, object.vertexCount);
    for (uint16_t i = 0; i < object.vertexCount; ++i) {
      const ModelVertex& vertex = object.vertices[i];
      // y and z are exchanged by hand here, as a vertex has separate fields and not a triple.
      PutSingle(out, vertex.x);
      PutSingle(out, vertex.z);
      PutSingle(out, vertex.y);
    }
    EndChunk(out, vertices);
  }
  if (HasMapping(object)) {
    size_t mapping = BeginChunk(out, ChunkMappingCoordinates);
    PutLe16(out, object.vertexCount);
    for (uint16_t i = 0; i < object.vertexCount; ++i) {
      PutSingle(out, object.vertices[i].u);
      PutSingle(out, object.vertices[i].v);
    }
    EndChunk(out, mapping);
  }
  size_t matrix = BeginChunk(out, ChunkObjectMatrix);
  // Rows 1 and 2 are stored exchanged as well as the components within each row, so the cells go
  // out through a table and not in storage order.
  for (const MatrixCell& cell : MatrixFileOrder) PutSingle(out, object.meshMatrix[cell.row][cell.column]);
  EndChunk(out, matrix);

  size_t visibility = BeginChunk(out, ChunkObjectVisibility);
  // The file's byte is inverted: 0 means visible and 1 hidden.
  PutLe8(out, object.visible ? 0 : 1);
  EndChunk(out, visibility);

  if (object.faceCount > 0) {
    size_t faces = BeginChunk(out, ChunkFaceList);
    PutLe16(out, object.faceCount);
    for (uint16_t i = 0; i < object.faceCount; ++i) {
      const ModelFace& face = object.faces[i];
      PutLe16(out, face.a);
      PutLe16(out, face.b);
      PutLe16(out, face.c);
      PutLe16(out, FaceFlags(face));
    }
    // The mapping lists are children of the face list, so they must be written before it is
    // closed.
    PutFacesMapping(out, object);
    EndChunk(out, faces);
  }
  EndChunk(out, mesh);
  EndChunk(out, block);
}

// The record keeps only the light's name, so the position the chunk needs is written as the
// origin.
void PutLight(Bytes& out, const ModelLight& light) {
  size_t block = BeginChunk(out, ChunkObjectBlock);
  PutName(out, light.name);
  size_t chunk = BeginChunk(out, ChunkLight);
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  PutTriple(out, origin);
  EndChunk(out, chunk);
  EndChunk(out, block);
}

// The track indices are left out; FinishModel finds the nodes again by the camera's name.
void PutCamera(Bytes& out, const ModelCamera& camera) {
  size_t block = BeginChunk(out, ChunkObjectBlock);
  PutName(out, camera.name);
  size_t chunk = BeginChunk(out, ChunkCamera);
  PutTriple(out, camera.position);
  PutTriple(out, camera.target);
  PutSingle(out, camera.bank);
  PutSingle(out, camera.lens);
  EndChunk(out, chunk);
  EndChunk(out, block);
}

// Parameters follow the flags, one single per set bit; bits without a
// meaning of their own get 0.
void PutSplineParams(Bytes& out, const SplineParams& params) {
  // Flags of 5 mean tension and bias, so two singles follow and the parameters take 2 + 8 = 10
  // bytes.
  PutLe16(out, params.flags);
  const float values[5] = {params.tension, params.continuity, params.bias, params.easeTo, params.easeFrom};
  for (int bit = 0; bit < 16; ++bit) {
    if ((params.flags & (1 << bit)) != 0) PutSingle(out, bit < 5 ? values[bit] : 0.0f);
  }
}

// These overloads let PutKeys use one loop for all key types; a new key type needs its own.
void PutKeyData(Bytes& out, const ModelVectorKey& key) { PutTriple(out, key.value); }
void PutKeyData(Bytes& out, const ModelScalarKey& key) { PutSingle(out, key.value); }
void PutKeyData(Bytes& out, const ModelMorphKey& key) { PutName(out, key.targetName); }
void PutKeyData(Bytes& out, const ModelRotationKey& key) {
  PutSingle(out, key.angle);
  PutTriple(out, key.axis);
}

// An empty array writes no chunk, which reads back as null with count 0. Frames and the count are
// widened to 32 bits. Two position keys without parameters take 6 + 14 + 2 * 18 = 56 bytes: chunk
// header, track header, then frame, flags and triple for each key.
template <typename Key>
void PutKeys(Bytes& out, uint16_t id, const Key* keys, uint16_t count) {
  if (count == 0) return;
  size_t chunk = BeginChunk(out, id);
  PutLe16(out, 0);  // track flags
  PutLe32(out, 0);
  PutLe32(out, 0);
  PutLe32(out, count);
  for (uint16_t i = 0; i < count; ++i) {
    PutLe32(out, keys[i].frame);
    PutSplineParams(out, keys[i].params);
    PutKeyData(out, keys[i]);
  }
  EndChunk(out, chunk);
}

// A kind that is not listed, 0 included, is written as an object node.
uint16_t TrackChunkId(uint8_t kind) {
  switch (kind) {
    case TrackKindCamera: return ChunkCameraTrack;
    case TrackKindCameraTarget: return ChunkCameraTargetTrack;
    case TrackKindSpotlight: return ChunkSpotlightTrack;
    case TrackKindSpotlightTarget: return ChunkSpotlightTargetTrack;
    case TrackKindOmnilight: return ChunkOmnilightTrack;
    default: return ChunkObjectTrack;
  }
}

void PutTrack(Bytes& out, const ModelTrack& track) {
  size_t node = BeginChunk(out, TrackChunkId(track.kind));
  size_t number = BeginChunk(out, ChunkTrackNumber);
  PutLe16(out, track.nodeNumber);
  EndChunk(out, number);

  size_t name = BeginChunk(out, ChunkTrackName);
  PutName(out, track.name);
  PutLe16(out, 0);  // node flags
  PutLe16(out, 0);
  // ModelNoParent goes out unchanged as 0xFFFF.
  PutLe16(out, track.parent);
  EndChunk(out, name);

  // Object nodes get a pivot even when it is zero; other kinds only when a component is not.
  if (track.kind == TrackKindObject || track.pivot[0] != 0.0f || track.pivot[1] != 0.0f || track.pivot[2] != 0.0f) {
    size_t pivot = BeginChunk(out, ChunkTrackPivot);
    PutTriple(out, track.pivot);
    EndChunk(out, pivot);
  }
  PutKeys(out, ChunkPositionKeys, track.positionKeys, track.positionKeyCount);
  PutKeys(out, ChunkRotationKeys, track.rotationKeys, track.rotationKeyCount);
  PutKeys(out, ChunkScaleKeys, track.scaleKeys, track.scaleKeyCount);
  PutKeys(out, ChunkFovKeys, track.fovKeys, track.fovKeyCount);
  PutKeys(out, ChunkRollKeys, track.rollKeys, track.rollKeyCount);
  PutKeys(out, ChunkMorphKeys, track.morphKeys, track.morphKeyCount);
  EndChunk(out, node);
}

// frameCount is not written, since it follows from the first and last frame.
void PutKeyframer(Bytes& out, const Model& model) {
  size_t keyframer = BeginChunk(out, ChunkKeyframer);
  size_t header = BeginChunk(out, ChunkKeyframerHeader);
  PutLe16(out, 5);  // keyframer revision
  PutName(out, "MAXSCENE");
  PutLe32(out, model.lastFrame);
  EndChunk(out, header);

  size_t frames = BeginChunk(out, ChunkFramesInfo);
  PutLe32(out, model.firstFrame);
  PutLe32(out, model.lastFrame);
  EndChunk(out, frames);

  for (const ModelTrack* track = model.trackList; track != nullptr; track = track->next) PutTrack(out, *track);
  EndChunk(out, keyframer);
}

}  // namespace

// Lights and cameras are object blocks like the meshes, but are grouped by kind, so a file that
// mixed them keeps its order only within each kind. The main chunk starts at offset 0 and is
// closed last, which makes its length the size of the whole file.
std::vector<uint8_t> EncodeModel(const Model& model) {
  Bytes out;
  size_t mainChunk = BeginChunk(out, ChunkMain);
  PutDwordChunk(out, ChunkFileVersion, FileVersion);

  size_t editor = BeginChunk(out, ChunkEditor);
  PutDwordChunk(out, ChunkMeshVersion, FileVersion);
  for (const ModelMaterial* material = model.materialList; material != nullptr; material = material->next) {
    PutMaterial(out, *material);
  }
  size_t scale = BeginChunk(out, ChunkMasterScale);
  PutSingle(out, 1.0f);
  EndChunk(out, scale);
  for (const ModelObject* object = model.objectList; object != nullptr; object = object->next) PutObject(out, *object);
  for (const ModelLight* light = model.lightList; light != nullptr; light = light->next) PutLight(out, *light);
  for (const ModelCamera* camera = model.cameraList; camera != nullptr; camera = camera->next) PutCamera(out, *camera);
  EndChunk(out, editor);

  PutKeyframer(out, model);
  EndChunk(out, mainChunk);
  return out;
}

// The model is encoded completely in memory before the file is touched.
void WriteModelFile(const Model& model, const char* fileName) {
  std::vector<uint8_t> bytes = EncodeModel(model);
  WriteWholeFileOrFail(fileName, bytes.data(), bytes.size());
}
