/*
 * Declares the handlers that move the data of one chunk into the model being read. They share one
 * signature: handlers that read child chunks pass level and end on to WalkChunks, the others
 * ignore both. They work together through ChunkReader, where a block handler makes its new record
 * the current one and the data handlers fill the record that is current. The data of a mesh,
 * material or track is therefore corrupt when it comes before its block.
 */
#pragma once
// Handlers of the 3DS chunks that carry data of their own (see chunk_table.cpp).
#include <cstdint>

// Mesh objects, lights and cameras.
void ReadObjectBlock(uint32_t level, uint32_t end);
void ReadObjectMesh(uint32_t level, uint32_t end);
void ReadVertexList(uint32_t level, uint32_t end);
void ReadFaceList(uint32_t level, uint32_t end);
void ReadFacesMappingList(uint32_t level, uint32_t end);
void ReadMappingCoordinates(uint32_t level, uint32_t end);
void ReadObjectMatrix(uint32_t level, uint32_t end);
void ReadObjectVisibility(uint32_t level, uint32_t end);
void ReadLight(uint32_t level, uint32_t end);
void ReadCamera(uint32_t level, uint32_t end);

// Colours, values and materials.
void ReadFloatColour(uint32_t level, uint32_t end);
// Stores into no record itself: the bytes wait in ChunkReader until the handler of the enclosing
// chunk collects them.
void ReadByteColour(uint32_t level, uint32_t end);
void ReadWordValue(uint32_t level, uint32_t end);
void ReadMaterialName(uint32_t level, uint32_t end);
void ReadMaterialAmbient(uint32_t level, uint32_t end);
void ReadMaterialTexture(uint32_t level, uint32_t end);
void ReadTextureFileName(uint32_t level, uint32_t end);
void ReadMaterialBlock(uint32_t level, uint32_t end);

// The keyframer.
void ReadObjectTrack(uint32_t level, uint32_t end);
void ReadCameraTrack(uint32_t level, uint32_t end);
void ReadCameraTargetTrack(uint32_t level, uint32_t end);
void ReadSpotlightTrack(uint32_t level, uint32_t end);
void ReadSpotlightTargetTrack(uint32_t level, uint32_t end);
void ReadOmnilightTrack(uint32_t level, uint32_t end);
void ReadFramesInfo(uint32_t level, uint32_t end);
void ReadTrackName(uint32_t level, uint32_t end);
void ReadTrackPivot(uint32_t level, uint32_t end);
void ReadPositionKeys(uint32_t level, uint32_t end);
void ReadRotationKeys(uint32_t level, uint32_t end);
void ReadScaleKeys(uint32_t level, uint32_t end);
void ReadFovKeys(uint32_t level, uint32_t end);
void ReadRollKeys(uint32_t level, uint32_t end);
void ReadMorphKeys(uint32_t level, uint32_t end);
// Reads nothing, unlike the other key handlers.
void SkipHideKeys(uint32_t level, uint32_t end);
void ReadTrackNumber(uint32_t level, uint32_t end);
