#pragma once
// What the 3DS reader and our 3DS writer must agree on: the chunk ids, the size of a
// chunk's header, and the order in which a file stores the axes. The reader's table
// (chunk_table.cpp) names the chunks it knows; the writer also writes the version,
// master scale and keyframer header chunks, which only other programs read.
#include <cstdint>

// A chunk: its id (16 bits), its length including this header (32 bits), its payload.
constexpr uint32_t ChunkHeaderSize = 6;

enum ChunkId : uint16_t {
  ChunkFileVersion = 0x0002,  // written, not read
  ChunkFloatColour = 0x0010,
  ChunkByteColour = 0x0011,
  ChunkWordValue = 0x0030,
  ChunkMasterScale = 0x0100,  // written, not read
  ChunkBackgroundColour = 0x1200,
  ChunkAmbientColour = 0x2100,
  ChunkEditor = 0x3D3D,
  ChunkMeshVersion = 0x3D3E,  // written, not read
  ChunkObjectBlock = 0x4000,
  ChunkObjectMesh = 0x4100,
  ChunkVertexList = 0x4110,
  ChunkFaceList = 0x4120,
  ChunkFacesMapping = 0x4130,
  ChunkMappingCoordinates = 0x4140,
  ChunkObjectMatrix = 0x4160,
  ChunkObjectVisibility = 0x4165,
  ChunkLight = 0x4600,
  ChunkCamera = 0x4700,
  ChunkMain = 0x4D4D,
  ChunkMaterialName = 0xA000,
  ChunkMaterialAmbient = 0xA010,
  ChunkMaterialTexture = 0xA200,
  ChunkTextureFile = 0xA300,
  ChunkMaterialBlock = 0xAFFF,
  ChunkKeyframer = 0xB000,
  ChunkObjectTrack = 0xB002,
  ChunkCameraTrack = 0xB003,
  ChunkCameraTargetTrack = 0xB004,
  ChunkSpotlightTrack = 0xB005,
  ChunkSpotlightTargetTrack = 0xB006,
  ChunkOmnilightTrack = 0xB007,
  ChunkFramesInfo = 0xB008,
  ChunkKeyframerHeader = 0xB00A,  // written, not read
  ChunkTrackName = 0xB010,
  ChunkTrackPivot = 0xB013,
  ChunkPositionKeys = 0xB020,
  ChunkRotationKeys = 0xB021,
  ChunkScaleKeys = 0xB022,
  ChunkFovKeys = 0xB023,
  ChunkRollKeys = 0xB024,
  ChunkMorphKeys = 0xB026,
  ChunkHideKeys = 0xB029,
  ChunkTrackNumber = 0xB030,
};

// A file stores every triple (vertex, position, key value, pivot) with its second
// and third components exchanged: the file's k-th single is component
// TripleFileOrder[k] of the triple as the model keeps it.
constexpr int TripleFileOrder[3] = {0, 2, 1};

// The twelve singles of the object matrix chunk, in file order: the row and column
// of the model's matrix each one is. Rows and columns both have y and z exchanged,
// as in TripleFileOrder; row 3 is the origin.
struct MatrixCell {
  int row, column;
};
constexpr MatrixCell MatrixFileOrder[12] = {{0, 0}, {0, 2}, {0, 1}, {2, 0}, {2, 2}, {2, 1},
                                            {1, 0}, {1, 2}, {1, 1}, {3, 0}, {3, 2}, {3, 1}};
