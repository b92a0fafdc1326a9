#pragma once
// Files for the 3DS reader's tests: byte-exact chunks made by hand, and a
// sample scene made with the model building procedures for the writer.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/model.h"

namespace modeltest {

using Bytes = std::vector<uint8_t>;

Bytes Word(uint16_t value);
Bytes Dword(uint32_t value);
Bytes Single(float value);
Bytes Singles(std::initializer_list<float> values);
// The name's bytes and the terminating zero.
Bytes Name(const std::string& name);
Bytes Cat(std::initializer_list<Bytes> parts);
// A chunk: header with the right length, then the parts in order.
Bytes Chunk(uint16_t id, std::initializer_list<Bytes> parts = {});
// A chunk whose header gives the length stated, whatever follows.
Bytes ChunkWithLength(uint16_t id, uint32_t length, std::initializer_list<Bytes> parts = {});

// A whole file: Main holding an Editor with the given chunks.
Bytes EditorFile(std::initializer_list<Bytes> editorChunks);
// A whole file: Main holding a Keyframer with the given chunks.
Bytes KeyframerFile(std::initializer_list<Bytes> keyframerChunks);
// A key block payload: the dropped track header, then the count.
Bytes KeyHeader(uint32_t count);

// An object block with a mesh of the given vertices (file order x, y, z)
// and faces (a, b, c, flags), and more mesh chunks after the face list.
Bytes MeshObject(const std::string& name, std::initializer_list<float> vertexCoordinates,
                 std::initializer_list<uint16_t> faceWords, std::initializer_list<Bytes> moreChunks = {});

// Writes bytes to fileName and loads them; model is set as LoadModel sets it.
bool LoadBytes(const Bytes& bytes, Model*& model, const char* fileName = "model.3ds");
// Loads the bytes from memory, without a file.
bool LoadMemoryBytes(const Bytes& bytes, Model*& model);

// The sample scene: two materials; objects "Cube" (8 vertices, 12 faces, six
// of each material, mapped) and "Floor" (4 vertices, 2 faces, one material);
// the light "Sun"; the camera "Camera01"; object nodes for both objects and
// camera and camera-target nodes for the camera, with keys of every kind
// and various parameters; frames 0 .. 100.
Model* MakeSampleModel();

}  // namespace modeltest
