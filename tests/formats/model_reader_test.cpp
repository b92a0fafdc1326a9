// What the 3DS reader takes from hand-made chunks: names, the y/z exchange,
// face flags, the mesh matrix, materials, keys with their parameters, frame
// ranges, and the links made by name after reading.
#include <gtest/gtest.h>

#include <string>

#include "formats/chunk_table.h"
#include "formats/model.h"
#include "model_fixtures.h"

namespace {

using namespace modeltest;

// Every test starts with no error pending and frees what it loaded.
class ModelReader : public ::testing::Test {
 protected:
  void SetUp() override { TakeModelError(); }
  // The pending error is taken both before and after FreeModel, so neither a failed load nor the
  // release itself can leave one behind for the next test. The null check covers tests that never
  // call LoadGood because they load into a local pointer of their own.
  void TearDown() override {
    TakeModelError();
    if (model != nullptr) FreeModel(model);
    TakeModelError();
  }
  // Loads bytes that must be read without error.
  void LoadGood(const Bytes& bytes) {
    // The helper has to return void because gtest's ASSERT macros leave a function with a bare
    // return. The error text is fetched only when the load has failed.
    ASSERT_TRUE(LoadBytes(bytes, model)) << ModelErrorText(TakeModelError());
    ASSERT_NE(model, nullptr);
  }
  // Stays null until LoadGood fills it; whatever it holds at the end is freed in TearDown. Tests
  // that load several files in a loop use a local pointer instead and free each model themselves.
  Model* model = nullptr;
};

// One triangle, with whatever mesh chunks a test adds after its face list.
Bytes Triangle(const std::string& name, std::initializer_list<Bytes> moreChunks = {}) {
  // The nine floats are the corners (0,0,0), (1,0,0) and (0,1,0) in file order, before y and z are
  // exchanged. The last four numbers are one face record: corners 0, 1, 2 and the flag word 7,
  // which makes all three edges visible.
  return MeshObject(name, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 7}, moreChunks);
}

TEST_F(ModelReader, ObjectNamesAreCutTo32AndEmptyNamesBecomeDummy) {
  const std::string longName(40, 'x');
  LoadGood(EditorFile({Triangle(longName), Triangle("")}));
  ASSERT_EQ(model->objectCount, 2);
  // Building the string from the stored name stops at the first zero byte, so equality with 32 x's
  // also proves that a terminator follows the 32nd character.
  EXPECT_EQ(std::string(model->objects[0]->name), std::string(32, 'x'));
  EXPECT_STREQ(model->objects[1]->name, "$DUMMY$");
}

TEST_F(ModelReader, NamesLongerThan255AreConsumedWhole) {
  // The chunk after the long name must still be found where it starts.
  const std::string veryLong(300, 'n');
  // The 300-character name is followed directly by the mesh chunk. If the reader stopped after the
  // 32 characters it keeps, or after 255, the remaining n's would be taken for a chunk header and
  // the single vertex would never be found.
  Bytes object = Chunk(0x4000, {Name(veryLong), Chunk(0x4100, {Chunk(0x4110, {Word(1), Singles({1, 2, 3})})})});
  LoadGood(EditorFile({object}));
  ASSERT_EQ(model->objectCount, 1);
  EXPECT_EQ(std::string(model->objects[0]->name), std::string(32, 'n'));
  EXPECT_EQ(model->objects[0]->vertexCount, 1);
}

TEST_F(ModelReader, CoordinateTriplesAreStoredWithYAndZExchanged) {
  // Each number in this test is different, so a wrong exchange shows up in the failing value. The
  // camera holds position 1, 2, 3, target 4, 5, 6, then bank and lens; the position must come back
  // as 1, 3, 2.
  Bytes camera = Chunk(0x4000, {Name("Cam"), Chunk(0x4700, {Singles({1, 2, 3, 4, 5, 6, 0.25f, 28})})});
  // Each key list holds one key: frame 0, a flag word of 0 so that no spline parameters follow,
  // then the values. In the rotation key the angle comes first and takes no part in the exchange;
  // only the axis 16, 17, 18 becomes 16, 18, 17.
  Bytes node = Chunk(0xB002, {Chunk(0xB010, {Name("Box"), Word(0), Word(0), Word(0xFFFF)}),
                              Chunk(0xB013, {Singles({7, 8, 9})}),
                              Chunk(0xB020, {KeyHeader(1), Dword(0), Word(0), Singles({10, 11, 12})}),
                              Chunk(0xB022, {KeyHeader(1), Dword(0), Word(0), Singles({13, 14, 15})}),
                              Chunk(0xB021, {KeyHeader(1), Dword(0), Word(0), Singles({0.5f, 16, 17, 18})})});
  // The main chunk is put together by hand because this file needs both the editor section
  // (0x3D3D) and the keyframer section (0xB000).
  Bytes file = Chunk(0x4D4D, {Chunk(0x3D3D, {MeshObject("Box", {1, 2, 3}, {0, 0, 0, 0}), camera}),
                              Chunk(0xB000, {node})});
  LoadGood(file);
  const ModelVertex& vertex = model->objects[0]->vertices[0];
  EXPECT_EQ(vertex.x, 1);
  EXPECT_EQ(vertex.y, 3);
  EXPECT_EQ(vertex.z, 2);
  const ModelCamera& cam = *model->cameras[0];
  EXPECT_EQ(cam.position[1], 3);
  EXPECT_EQ(cam.position[2], 2);
  EXPECT_EQ(cam.target[0], 4);
  EXPECT_EQ(cam.target[1], 6);
  EXPECT_EQ(cam.target[2], 5);
  EXPECT_EQ(cam.bank, 0.25f);
  EXPECT_EQ(cam.lens, 28);
  const ModelTrack& track = *model->tracks[0];
  EXPECT_EQ(track.pivot[0], 7);
  EXPECT_EQ(track.pivot[1], 9);
  EXPECT_EQ(track.pivot[2], 8);
  EXPECT_EQ(track.positionKeys[0].value[1], 12);
  EXPECT_EQ(track.positionKeys[0].value[2], 11);
  EXPECT_EQ(track.scaleKeys[0].value[1], 15);
  EXPECT_EQ(track.scaleKeys[0].value[2], 14);
  EXPECT_EQ(track.rotationKeys[0].angle, 0.5f);
  EXPECT_EQ(track.rotationKeys[0].axis[0], 16);
  EXPECT_EQ(track.rotationKeys[0].axis[1], 18);
  EXPECT_EQ(track.rotationKeys[0].axis[2], 17);
}

TEST_F(ModelReader, FaceFlagsGiveEdgeVisibilityAndWraps) {
  struct Case {
    uint16_t flags;
    bool ab, bc, ca, uWrap, vWrap;
  };
  // Bit 4 stands for edge ab, 2 for bc and 1 for ca, so the edges run from the high bit to the low
  // one. Bits 8 and 0x10 are the u and v wraps. The last case, 0xFFE0, sets all the bits above
  // these five and must switch nothing on.
  const Case cases[] = {
      {0x0007, true, true, true, false, false}, {0x0004, true, false, false, false, false},
      {0x0002, false, true, false, false, false}, {0x0001, false, false, true, false, false},
      {0x0008, false, false, false, true, false}, {0x0010, false, false, false, false, true},
      {0xFFE0, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Each case loads its own model and frees it at the end of the pass, since the fixture's
    // pointer can hold only one for TearDown.
    Model* loaded = nullptr;
    ASSERT_TRUE(LoadBytes(EditorFile({MeshObject("T", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, c.flags})}), loaded));
    const ModelFace& face = loaded->objects[0]->faces[0];
    EXPECT_EQ(face.abVisible, c.ab);
    EXPECT_EQ(face.bcVisible, c.bc);
    EXPECT_EQ(face.caVisible, c.ca);
    EXPECT_EQ(face.uWrap, c.uWrap);
    EXPECT_EQ(face.vWrap, c.vWrap);
    EXPECT_EQ(face.a, 0);
    EXPECT_EQ(face.b, 1);
    EXPECT_EQ(face.c, 2);
    ASSERT_TRUE(FreeModel(loaded));
  }
}

TEST_F(ModelReader, MeshMatrixExchangesRowsAndColumns) {
  // File order: x axis, y axis, z axis, origin, three components each.
  Bytes matrix = Chunk(0x4160, {Singles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})});
  LoadGood(EditorFile({Triangle("M", {matrix})}));
  // Two exchanges are combined here. Within each row the second and third components change
  // places, so 4, 5, 6 becomes 4, 6, 5; then the y and z axis rows change places, which puts 7, 9,
  // 8 second. The origin row stays last and only has its components exchanged. Doing both lets the
  // matrix act on exchanged vertices as the file's matrix acts on the file's vertices.
  const float expected[4][3] = {{1, 3, 2}, {7, 9, 8}, {4, 6, 5}, {10, 12, 11}};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      EXPECT_EQ(model->objects[0]->meshMatrix[row][column], expected[row][column]) << row << "," << column;
    }
  }
}

TEST_F(ModelReader, VisibilityByteZeroMeansVisibleAndAbsentMeansHidden) {
  // The stored flag is the reverse of the file's byte, while an object without the chunk stays at
  // false. A missing chunk therefore must not be treated like a zero byte, which would make
  // "Unsaid" visible.
  LoadGood(EditorFile({Triangle("Shown", {Chunk(0x4165, {Bytes{0}})}), Triangle("Hidden", {Chunk(0x4165, {Bytes{1}})}),
                       Triangle("Unsaid")}));
  EXPECT_TRUE(model->objects[0]->visible);
  EXPECT_FALSE(model->objects[1]->visible);
  EXPECT_FALSE(model->objects[2]->visible);
}

TEST_F(ModelReader, MappingCoordinatesFillTheFirstVertices) {
  // The mapping list carries its own count, here 2 for a mesh of 3 vertices. The third vertex
  // keeps 0, 0, and the values -1 and 2 come through without being clamped or wrapped into the
  // range 0 to 1.
  Bytes object = MeshObject("Q", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0},
                            {Chunk(0x4140, {Word(2), Singles({0.5f, 0.25f, -1, 2})})});
  LoadGood(EditorFile({object}));
  const ModelVertex* v = model->objects[0]->vertices;
  EXPECT_EQ(v[0].u, 0.5f);
  EXPECT_EQ(v[0].v, 0.25f);
  EXPECT_EQ(v[1].u, -1);
  EXPECT_EQ(v[1].v, 2);
  EXPECT_EQ(v[2].u, 0);
  EXPECT_EQ(v[2].v, 0);
}

TEST_F(ModelReader, UnknownChunkInsideFaceListIsSkipped) {
  // Chunk 0x4150 is not in the chunk table, so the reader has to pass over it by its length. The
  // material list behind it can be found only if that skip ends exactly at the next header.
  Bytes smoothing = Chunk(0x4150, {Dword(0xFFFFFFFF), Dword(0x12345678)});
  Bytes mapping = Chunk(0x4130, {Name("Red"), Word(1), Word(0)});
  // The sub-chunks follow the face records inside the same chunk, so the reader must first take
  // the count and that many four-word faces before it looks for headers again.
  Bytes faces = Chunk(0x4120, {Word(1), Word(0), Word(1), Word(2), Word(7), smoothing, mapping});
  Bytes object = Chunk(0x4000, {Name("S"), Chunk(0x4100, {Chunk(0x4110, {Word(3), Singles({0, 0, 0, 1, 0, 0, 0, 1, 0})}),
                                                         faces})});
  LoadGood(EditorFile({object}));
  // The file defines no material called "Red"; the face keeps the name from its mapping list all
  // the same.
  EXPECT_STREQ(model->objects[0]->faces[0].materialName, "Red");
}

TEST_F(ModelReader, LightKeepsOnlyItsName) {
  // The spot data sits inside the light, behind the position and a colour chunk. None of it is
  // kept, but all of it has to be passed over for the object "After" to be read.
  Bytes spot = Chunk(0x4610, {Singles({1, 2, 3, 30, 40})});
  Bytes light = Chunk(0x4000, {Name("Lamp"), Chunk(0x4600, {Singles({5, 6, 7}), Chunk(0x0010, {Singles({1, 1, 1})}),
                                                           spot})});
  LoadGood(EditorFile({light, Triangle("After")}));
  ASSERT_EQ(model->lightCount, 1);
  EXPECT_STREQ(model->lights[0]->name, "Lamp");
  ASSERT_EQ(model->objectCount, 1);
  EXPECT_STREQ(model->objects[0]->name, "After");
}

TEST_F(ModelReader, MaterialKeepsNameAmbientAndTexture) {
  // Ambient and diffuse wrap the same inner colour chunk, 0x0011. The diffuse bytes 99 come later,
  // so they would overwrite 11, 22, 33 if the inner chunk were stored without regard to the chunk
  // around it.
  Bytes material = Chunk(0xAFFF, {Chunk(0xA000, {Name("Stone")}),
                                  Chunk(0xA010, {Chunk(0x0011, {Bytes{11, 22, 33}})}),
                                  Chunk(0xA020, {Chunk(0x0011, {Bytes{99, 99, 99}})}),  // diffuse: not kept
                                  Chunk(0xA200, {Chunk(0x0030, {Word(75)}), Chunk(0xA300, {Name("stonewall_texture.tga")})})});
  LoadGood(EditorFile({material}));
  ASSERT_EQ(model->materialCount, 1);
  const ModelMaterial& m = *model->materials[0];
  EXPECT_STREQ(m.name, "Stone");
  EXPECT_EQ(m.ambient[0], 11);
  EXPECT_EQ(m.ambient[1], 22);
  EXPECT_EQ(m.ambient[2], 33);
  // The file supplies three colour bytes; the fourth is not read and stays 0.
  EXPECT_EQ(m.ambient[3], 0);
  EXPECT_STREQ(m.textureFile, "stonewall_te");  // cut to 12 characters
  EXPECT_EQ(m.texturePercent, 75);
}

TEST_F(ModelReader, ParameterFlagsSayWhichValuesFollow) {
  struct Case {
    uint16_t flags;
    Bytes values;
    SplineParams expected;
  };
  // Each set bit announces one float, and the floats come in order from the lowest bit up. With
  // 0x8012 three follow: 7 belongs to bit 2, 8 to bit 0x10, and 9 to bit 0x8000, which has no
  // field. Such extra values, like the 99 for bit 0x20, must still be consumed although they are
  // dropped. Fields whose bit is clear stay 0.
  const Case cases[] = {
      {0x0005, Singles({0.5f, -0.25f}), {0x0005, 0.5f, 0, -0.25f, 0, 0}},
      {0x0020, Singles({99}), {0x0020, 0, 0, 0, 0, 0}},
      {0x001F, Singles({1, 2, 3, 4, 5}), {0x001F, 1, 2, 3, 4, 5}},
      {0x8012, Singles({7, 8, 9}), {0x8012, 0, 7, 0, 0, 8}},
      {0x0000, {}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The trace prints the flags in decimal, so a failure in the 0x8012 case is reported as 32786.
    SCOPED_TRACE(c.flags);
    // Two keys: the second shows that the first consumed exactly its values.
    Bytes keys = Chunk(0xB023, {KeyHeader(2), Dword(3), Word(c.flags), c.values, Single(45), Dword(9), Word(0), Single(60)});
    Model* loaded = nullptr;
    ASSERT_TRUE(LoadBytes(KeyframerFile({Chunk(0xB003, {keys})}), loaded));
    const ModelTrack& track = *loaded->tracks[0];
    ASSERT_EQ(track.fovKeyCount, 2);
    const ModelScalarKey& key = track.fovKeys[0];
    EXPECT_EQ(key.frame, 3);
    EXPECT_EQ(key.params.flags, c.expected.flags);
    EXPECT_EQ(key.params.tension, c.expected.tension);
    EXPECT_EQ(key.params.continuity, c.expected.continuity);
    EXPECT_EQ(key.params.bias, c.expected.bias);
    EXPECT_EQ(key.params.easeTo, c.expected.easeTo);
    EXPECT_EQ(key.params.easeFrom, c.expected.easeFrom);
    EXPECT_EQ(key.value, 45);
    EXPECT_EQ(track.fovKeys[1].frame, 9);
    EXPECT_EQ(track.fovKeys[1].value, 60);
    ASSERT_TRUE(FreeModel(loaded));
  }
}

TEST_F(ModelReader, KeyCountsAndFramesKeepTheirLow16Bits) {
  // The count 0x00030001 must be read as 1 and the frame 0x00020007 as 7. Taken whole, the count
  // would ask for 196609 keys from a chunk that holds one.
  Bytes keys = Chunk(0xB024, {KeyHeader(0x00030001), Dword(0x00020007), Word(0), Single(12)});
  Bytes morph = Chunk(0xB026, {KeyHeader(1), Dword(4), Word(0), Name("Other")});
  LoadGood(KeyframerFile({Chunk(0xB002, {Chunk(0xB010, {Name("N"), Word(0), Word(0), Word(5)}), keys, morph,
                                         Chunk(0xB029, {KeyHeader(1), Dword(0)}), Chunk(0xB030, {Word(42)})})}));
  const ModelTrack& track = *model->tracks[0];
  ASSERT_EQ(track.rollKeyCount, 1);
  EXPECT_EQ(track.rollKeys[0].frame, 7);
  EXPECT_EQ(track.rollKeys[0].value, 12);
  ASSERT_EQ(track.morphKeyCount, 1);
  EXPECT_STREQ(track.morphKeys[0].targetName, "Other");
  EXPECT_EQ(track.parent, 5);
  // The node number 42 stands behind the hide-key chunk 0xB029, so reading it correctly also shows
  // that the chunk before it was left at the right place.
  EXPECT_EQ(track.nodeNumber, 42);
  EXPECT_EQ(track.kind, TrackKindObject);
  // A key list that the file does not contain has both a count of 0 and a null pointer.
  EXPECT_EQ(track.positionKeyCount, 0);
  EXPECT_EQ(track.positionKeys, nullptr);
}

TEST_F(ModelReader, FramesInfoGivesRangeAndAbsoluteCount) {
  struct Case {
    uint32_t start, end;
    uint16_t first, last, count;
  };
  // The count is the distance between the two frames, not the number of frames with both ends
  // included: 7 to 7 gives 0. It carries no sign, so 100 to 0 gives 100. Start and end keep their
  // low 16 bits, which turns 0x10005 and 0x2000A into 5 and 10.
  const Case cases[] = {{0, 100, 0, 100, 100}, {100, 0, 100, 0, 100}, {0x10005, 0x2000A, 5, 10, 5}, {7, 7, 7, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Model* loaded = nullptr;
    ASSERT_TRUE(LoadBytes(KeyframerFile({Chunk(0xB008, {Dword(c.start), Dword(c.end)})}), loaded));
    EXPECT_EQ(loaded->firstFrame, c.first);
    EXPECT_EQ(loaded->lastFrame, c.last);
    EXPECT_EQ(loaded->frameCount, c.count);
    ASSERT_TRUE(FreeModel(loaded));
  }
}

TEST_F(ModelReader, TrackKindsFollowTheNodeChunk) {
  const uint16_t ids[] = {0xB002, 0xB003, 0xB004, 0xB005, 0xB006, 0xB007};
  // Each node chunk has a bit of its own, doubling from 1 for 0xB002 to 32 for 0xB007, so the
  // kinds are not consecutive numbers.
  const uint8_t kinds[] = {1, 2, 4, 8, 16, 32};
  Bytes nodes;
  for (uint16_t id : ids) {
    Bytes node = Chunk(id, {Chunk(0xB010, {Name("K"), Word(0), Word(0), Word(0xFFFF)})});
    // The six nodes are joined into one run of bytes and share the name "K". Equal names must not
    // merge them; each becomes a separate track in file order.
    nodes.insert(nodes.end(), node.begin(), node.end());
  }
  LoadGood(KeyframerFile({nodes}));
  ASSERT_EQ(model->trackCount, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(model->tracks[i]->kind, kinds[i]);
}

TEST_F(ModelReader, FacesTakeTheLastMaterialOfTheirName) {
  auto material = [](const char* name, uint8_t red) {
    return Chunk(0xAFFF, {Chunk(0xA000, {Name(name)}), Chunk(0xA010, {Chunk(0x0011, {Bytes{red, 0, 0}})})});
  };
  // Faces mapping lists sit inside the face list.
  Bytes faces = Chunk(0x4120, {Word(3), Word(0), Word(1), Word(2), Word(0), Word(0), Word(2), Word(1), Word(0), Word(1),
                               Word(2), Word(0), Word(0), Chunk(0x4130, {Name("Same"), Word(1), Word(0)}),
                               Chunk(0x4130, {Name("Other"), Word(1), Word(1)}),
                               Chunk(0x4130, {Name("Nowhere"), Word(1), Word(2)})});
  Bytes object = Chunk(0x4000, {Name("Box"), Chunk(0x4100, {Chunk(0x4110, {Word(3), Singles({0, 0, 0, 1, 0, 0, 0, 1, 0})}),
                                                     faces})});
  // The materials get indices 0, 1 and 2 in file order, and two of them are called "Same". Face 0
  // must end up with 2, the later one, and not with the first match, 0.
  LoadGood(EditorFile({material("Same", 1), material("Other", 2), material("Same", 3), object}));
  ASSERT_EQ(model->materialCount, 3);
  const ModelFace* f = model->objects[0]->faces;
  EXPECT_EQ(f[0].materialIndex, 2);
  EXPECT_EQ(f[1].materialIndex, 1);
  // Index 0 is also what a face gets when its name matches nothing, so the index alone does not
  // tell that case from a real link to the first material. The name on the face does.
  EXPECT_EQ(f[2].materialIndex, 0);  // no such material
  EXPECT_STREQ(f[2].materialName, "Nowhere");
}

// A node with nothing but its header chunk: the name, two zero words and 0xFFFF as parent. That is
// enough for linking by name.
Bytes NamedNode(uint16_t id, const char* name) {
  return Chunk(id, {Chunk(0xB010, {Name(name), Word(0), Word(0), Word(0xFFFF)})});
}

TEST_F(ModelReader, CamerasAndObjectsFindTheirTracksByName) {
  Bytes cameras = Cat({Chunk(0x4000, {Name("Cam"), Chunk(0x4700, {Singles({0, 0, 0, 1, 1, 1, 0, 35})})}),
                       Chunk(0x4000, {Name("Loner"), Chunk(0x4700, {Singles({0, 0, 0, 1, 1, 1, 0, 35})})})});
  // The nodes become tracks 0 "Plain", 1 and 2 "Cam", and 3 "Other". A camera looks for its
  // position in a 0xB003 node and for its target in a 0xB004 node, so "Cam" gets 1 and 2 although
  // both nodes carry the same name.
  Bytes file = Chunk(0x4D4D, {Chunk(0x3D3D, {Triangle("Cam"), Triangle("Plain"), Triangle("Unnamed"), cameras}),
                              Chunk(0xB000, {NamedNode(0xB002, "Plain"), NamedNode(0xB003, "Cam"),
                                             NamedNode(0xB004, "Cam"), NamedNode(0xB002, "Other")})});
  LoadGood(file);
  ASSERT_EQ(model->cameraCount, 2);
  EXPECT_EQ(model->cameras[0]->positionTrack, 1);
  EXPECT_EQ(model->cameras[0]->targetTrack, 2);
  // A camera without nodes is marked with ModelNoTrack, whereas the object "Unnamed" below, which
  // has no node either, is left with 0, the same index that "Plain" really uses.
  EXPECT_EQ(model->cameras[1]->positionTrack, ModelNoTrack);
  EXPECT_EQ(model->cameras[1]->targetTrack, ModelNoTrack);
  // The object named like the camera takes the last node of that name, whatever its kind.
  EXPECT_EQ(model->objects[0]->trackIndex, 2);
  EXPECT_EQ(model->objects[1]->trackIndex, 0);
  EXPECT_EQ(model->objects[2]->trackIndex, 0);
}

TEST_F(ModelReader, ListsAndArraysHoldTheRecordsInFileOrder) {
  LoadGood(EditorFile({Triangle("A"), Triangle("B"), Triangle("C")}));
  ASSERT_EQ(model->objectCount, 3);
  const char* names[] = {"A", "B", "C"};
  const ModelObject* listed = model->objectList;
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(listed, nullptr);
    // Pointers are compared, not contents: the array and the linked list must lead to the same
    // records, so a change made through one is seen through the other.
    EXPECT_EQ(model->objects[i], listed);
    EXPECT_STREQ(listed->name, names[i]);
    listed = listed->next;
  }
  EXPECT_EQ(listed, nullptr);
  EXPECT_EQ(model->cameras, nullptr);
  EXPECT_EQ(model->cameraList, nullptr);
}

TEST_F(ModelReader, ByteTotalCountsEveryRecordAndArray) {
  // A second vertex list replaces the first; only the one kept is counted.
  Bytes object = Chunk(0x4000, {Name("V"), Chunk(0x4100, {Chunk(0x4110, {Word(5), Singles({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                                          0, 0, 0})}),
                                                         Chunk(0x4110, {Word(3), Singles({0, 0, 0, 1, 0, 0, 0, 1, 0})}),
                                                         Chunk(0x4120, {Word(1), Word(0), Word(1), Word(2), Word(0)})})});
  Bytes keys = Chunk(0xB020, {KeyHeader(2), Dword(0), Word(0), Singles({0, 0, 0}), Dword(1), Word(0), Singles({0, 0, 0})});
  LoadGood(Chunk(0x4D4D, {Chunk(0x3D3D, {object}), Chunk(0xB000, {Chunk(0xB002, {keys})})}));
  // One object, three vertices, one face and one object pointer, then one track, two position keys
  // and one track pointer, all on top of the Model itself. The five vertices of the replaced list
  // must have been taken off the total again. Names add nothing because they are stored inside the
  // records.
  size_t expected = sizeof(Model) + sizeof(ModelObject) + 3 * sizeof(ModelVertex) + sizeof(ModelFace) +
                    sizeof(ModelObject*) + sizeof(ModelTrack) + 2 * sizeof(ModelVectorKey) + sizeof(ModelTrack*);
  EXPECT_EQ(model->totalBytes, expected);
  EXPECT_EQ(model->objects[0]->vertexCount, 3);
}

TEST_F(ModelReader, LookUpNamesKnownChunksOnly) {
  struct Case {
    uint16_t id;
    bool known;
    const char* name;
    bool hasHandler;
  };
  // Being known and having a handler are separate answers: 0x4D4D is known but has none. An
  // unknown id still gets a printable name, "Unknown", and a null handler.
  const Case cases[] = {
      {0x4D4D, true, "Main", false},          {0x4110, true, "Vertex list", true},
      {0xB029, true, "Track hide keys", true}, {0x0002, false, "Unknown", false},
      {0x0000, false, "Unknown", false},      {0x4150, false, "Unknown", false},
      {0xB007, true, "Omnilight(?) positition track info", true},
  };
  for (const Case& c : cases) {
    ChunkLookUp lookUp = LookUpChunk(c.id);
    EXPECT_EQ(lookUp.known, c.known) << c.id;
    EXPECT_STREQ(lookUp.name, c.name) << c.id;
    EXPECT_EQ(lookUp.handler != nullptr, c.hasHandler) << c.id;
  }
}

TEST_F(ModelReader, OneStrayByteAfterTheMainChunkIsIgnored) {
  Bytes file = EditorFile({Triangle("T")});
  // The byte is added after the main chunk has been built, so the chunk's length does not cover
  // it. A single byte is too short for a six-byte chunk header and must not be reported as a
  // broken chunk.
  file.push_back(0x55);
  LoadGood(file);
  EXPECT_EQ(model->objectCount, 1);
}

}  // namespace
