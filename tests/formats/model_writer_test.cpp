// The 3DS writer: a model written and read back is the same model.
#include <gtest/gtest.h>

#include <string>

#include "formats/model.h"
#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "model_fixtures.h"

namespace {

using namespace modeltest;

// Each test compares two models: one built in memory and the one read back from the file written
// from it. They are given back differently, the built one through ReleaseModel and the loaded one
// through FreeModel.
class ModelWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeModelError();
    original = MakeSampleModel();
    ASSERT_NE(original, nullptr);
    WriteModelFile(*original, "sample.3ds");
    // If this fails, gtest skips the test body but still runs TearDown, which is why copy is
    // checked for null there.
    ASSERT_TRUE(LoadModel(copy, "sample.3ds")) << ModelErrorText(TakeModelError());
  }
  void TearDown() override {
    ReleaseModel(original);
    if (copy != nullptr) FreeModel(copy);
    TakeModelError();
  }
  Model* original = nullptr;
  Model* copy = nullptr;
};

// Values are compared exactly, without a tolerance, since floats are expected to pass through the
// file unchanged. The reader leaves a parameter at 0 when its flag bit is clear, so a match also
// needs the original to hold 0 there.
void ExpectSameParams(const SplineParams& a, const SplineParams& b) {
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.tension, b.tension);
  EXPECT_EQ(a.continuity, b.continuity);
  EXPECT_EQ(a.bias, b.bias);
  EXPECT_EQ(a.easeTo, b.easeTo);
  EXPECT_EQ(a.easeFrom, b.easeFrom);
}

// Taking references to arrays of three keeps the length in the type, so an array of another size
// does not compile.
void ExpectSameTriple(const float (&a)[3], const float (&b)[3]) {
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_EQ(a[2], b[2]);
}

TEST_F(ModelWriter, CountsAndFramesSurvive) {
  EXPECT_EQ(copy->objectCount, 2);
  EXPECT_EQ(copy->cameraCount, 1);
  EXPECT_EQ(copy->lightCount, 1);
  EXPECT_EQ(copy->materialCount, 2);
  EXPECT_EQ(copy->trackCount, 5);
  EXPECT_EQ(copy->firstFrame, 0);
  EXPECT_EQ(copy->lastFrame, 100);
  // The count follows from the two frames, 100 - 0.
  EXPECT_EQ(copy->frameCount, 100);
  EXPECT_STREQ(copy->lights[0]->name, "Sun");
}

TEST_F(ModelWriter, ObjectsSurviveWithVerticesFacesAndMatrix) {
  // Records are paired by index, so this also requires the writer to keep the order of the
  // objects.
  for (uint16_t i = 0; i < original->objectCount; ++i) {
    const ModelObject& a = *original->objects[i];
    const ModelObject& b = *copy->objects[i];
    SCOPED_TRACE(a.name);
    EXPECT_STREQ(a.name, b.name);
    // The check has to be fatal because the loop below uses one count to index both arrays.
    ASSERT_EQ(a.vertexCount, b.vertexCount);
    for (uint16_t v = 0; v < a.vertexCount; ++v) {
      EXPECT_EQ(a.vertices[v].x, b.vertices[v].x);
      // The reader exchanges y and z, so the writer has to exchange them back. If only one side
      // did so, these two lines would fail for every vertex whose y and z differ.
      EXPECT_EQ(a.vertices[v].y, b.vertices[v].y);
      EXPECT_EQ(a.vertices[v].z, b.vertices[v].z);
      EXPECT_EQ(a.vertices[v].u, b.vertices[v].u);
      EXPECT_EQ(a.vertices[v].v, b.vertices[v].v);
    }
    ASSERT_EQ(a.faceCount, b.faceCount);
    for (uint16_t f = 0; f < a.faceCount; ++f) {
      const ModelFace& fa = a.faces[f];
      const ModelFace& fb = b.faces[f];
      EXPECT_EQ(fa.a, fb.a);
      EXPECT_EQ(fa.b, fb.b);
      EXPECT_EQ(fa.c, fb.c);
      EXPECT_EQ(fa.abVisible, fb.abVisible);
      EXPECT_EQ(fa.bcVisible, fb.bcVisible);
      EXPECT_EQ(fa.caVisible, fb.caVisible);
      EXPECT_EQ(fa.uWrap, fb.uWrap);
      EXPECT_EQ(fa.vWrap, fb.vWrap);
      EXPECT_STREQ(fa.materialName, fb.materialName);
      // The reader works this index out from the material name after loading. Equality therefore
      // means that the original's own links agree with what its names lead to; the same holds for
      // trackIndex below.
      EXPECT_EQ(fa.materialIndex, fb.materialIndex);
    }
    for (int row = 0; row < 4; ++row) ExpectSameTriple(a.meshMatrix[row], b.meshMatrix[row]);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.trackIndex, b.trackIndex);
  }
  // The sample's faces alternate between the two materials.
  EXPECT_EQ(copy->objects[0]->faces[0].materialIndex, 0);
  EXPECT_EQ(copy->objects[0]->faces[1].materialIndex, 1);
  EXPECT_EQ(copy->objects[1]->trackIndex, 1);
}

TEST_F(ModelWriter, MaterialsAndCamerasSurvive) {
  for (uint16_t i = 0; i < original->materialCount; ++i) {
    const ModelMaterial& a = *original->materials[i];
    const ModelMaterial& b = *copy->materials[i];
    EXPECT_STREQ(a.name, b.name);
    // The fourth byte is compared too. The reader leaves it at 0, so the original must hold 0
    // there.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(a.ambient[c], b.ambient[c]);
    EXPECT_STREQ(a.textureFile, b.textureFile);
    EXPECT_EQ(a.texturePercent, b.texturePercent);
  }
  const ModelCamera& a = *original->cameras[0];
  const ModelCamera& b = *copy->cameras[0];
  EXPECT_STREQ(a.name, b.name);
  ExpectSameTriple(a.position, b.position);
  ExpectSameTriple(a.target, b.target);
  EXPECT_EQ(a.bank, b.bank);
  EXPECT_EQ(a.lens, b.lens);
  EXPECT_EQ(b.positionTrack, 2);
  EXPECT_EQ(b.targetTrack, 3);
}

// Compares two key lists of any key type. Frame and spline parameters are common to the key types
// and checked here, while the caller's function compares the part that differs. An empty list must
// come back as a null pointer, not as an array of no elements.
template <typename Key, typename Same>
void ExpectSameKeys(const Key* a, uint16_t countA, const Key* b, uint16_t countB, Same same) {
  ASSERT_EQ(countA, countB);
  if (countA == 0) {
    EXPECT_EQ(b, nullptr);
    return;
  }
  for (uint16_t i = 0; i < countA; ++i) {
    EXPECT_EQ(a[i].frame, b[i].frame);
    ExpectSameParams(a[i].params, b[i].params);
    same(a[i], b[i]);
  }
}

TEST_F(ModelWriter, TracksSurviveWithEveryKey) {
  auto sameVector = [](const ModelVectorKey& a, const ModelVectorKey& b) { ExpectSameTriple(a.value, b.value); };
  auto sameScalar = [](const ModelScalarKey& a, const ModelScalarKey& b) { EXPECT_EQ(a.value, b.value); };
  // Tracks are matched by index, not by name, because cameras, objects and parents refer to them
  // by number.
  for (uint16_t i = 0; i < original->trackCount; ++i) {
    const ModelTrack& a = *original->tracks[i];
    const ModelTrack& b = *copy->tracks[i];
    SCOPED_TRACE(i);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.nodeNumber, b.nodeNumber);
    EXPECT_EQ(a.parent, b.parent);
    ExpectSameTriple(a.pivot, b.pivot);
    ExpectSameKeys(a.positionKeys, a.positionKeyCount, b.positionKeys, b.positionKeyCount, sameVector);
    ExpectSameKeys(a.scaleKeys, a.scaleKeyCount, b.scaleKeys, b.scaleKeyCount, sameVector);
    ExpectSameKeys(a.fovKeys, a.fovKeyCount, b.fovKeys, b.fovKeyCount, sameScalar);
    ExpectSameKeys(a.rollKeys, a.rollKeyCount, b.rollKeys, b.rollKeyCount, sameScalar);
    ExpectSameKeys(a.rotationKeys, a.rotationKeyCount, b.rotationKeys, b.rotationKeyCount,
                   [](const ModelRotationKey& x, const ModelRotationKey& y) {
                     EXPECT_EQ(x.angle, y.angle);
                     ExpectSameTriple(x.axis, y.axis);
                   });
    ExpectSameKeys(a.morphKeys, a.morphKeyCount, b.morphKeys, b.morphKeyCount,
                   [](const ModelMorphKey& x, const ModelMorphKey& y) { EXPECT_STREQ(x.targetName, y.targetName); });
  }
}

TEST_F(ModelWriter, FileStartsWithMainChunkOfTheWholeLength) {
  std::vector<uint8_t> bytes = EncodeModel(*original);
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(bytes[0], 0x4D);
  EXPECT_EQ(bytes[1], 0x4D);
  // The length is stored low byte first and counts the six header bytes as well. The top byte is
  // widened to unsigned before the shift, since a value of 128 or more moved up by 24 would run
  // into the sign bit of an int.
  uint32_t length = bytes[2] | bytes[3] << 8 | bytes[4] << 16 | static_cast<uint32_t>(bytes[5]) << 24;
  EXPECT_EQ(length, bytes.size());
}

TEST(ModelWriterEdges, EmptyModelAndObjectWithoutMappingRoundTrip) {
  TakeModelError();
  Model* model = NewModel();
  ModelObject* bare = AddModelObject(model, "Bare");
  ReplaceModelArray(model, bare->vertices, bare->vertexCount, 3);
  bare->vertices[1].x = 1;
  bare->vertices[2].y = 1;
  ReplaceModelArray(model, bare->faces, bare->faceCount, 1);
  // Corners 0, 1, 2, no visible edge and no wrap, an empty material name and index 0.
  bare->faces[0] = {0, 1, 2, false, false, false, false, false, "", 0};
  WriteModelFile(*model, "bare.3ds");
  // The built model is given back before the file is loaded, so what is checked below can come
  // only from the file.
  ReleaseModel(model);

  Model* copy = nullptr;
  ASSERT_TRUE(LoadModel(copy, "bare.3ds")) << ModelErrorText(TakeModelError());
  ASSERT_EQ(copy->objectCount, 1);
  EXPECT_EQ(copy->objects[0]->vertices[2].y, 1);
  EXPECT_EQ(copy->objects[0]->vertices[2].u, 0);
  // A face without a material must come back with an empty name, unlike an object, whose empty
  // name the reader replaces with "$DUMMY$".
  EXPECT_STREQ(copy->objects[0]->faces[0].materialName, "");
  EXPECT_EQ(copy->trackCount, 0);
  EXPECT_TRUE(FreeModel(copy));

  // A model with no records at all must still produce a file that the reader accepts. The first
  // copy has been freed above, so the pointer can be used for the second load.
  Model* empty = NewModel();
  WriteModelFile(*empty, "empty.3ds");
  ReleaseModel(empty);
  ASSERT_TRUE(LoadModel(copy, "empty.3ds"));
  EXPECT_EQ(copy->objectCount, 0);
  EXPECT_TRUE(FreeModel(copy));
}

}  // namespace
