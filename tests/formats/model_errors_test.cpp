// The reader's error code: set by a failing LoadModel or FreeModel, kept
// until taken, and refusing all work meanwhile.
#include <gtest/gtest.h>

#include "formats/model.h"
#include "model_fixtures.h"
#include "support/scratch_dir.h"

namespace {

using namespace modeltest;
using testsupport::WriteFileBytes;

// The error code outlives a single test, so it is taken on both sides of each one; a code left
// pending would make the next test's LoadModel refuse a good file.
class ModelErrors : public ::testing::Test {
 protected:
  void SetUp() override { TakeModelError(); }
  void TearDown() override { TakeModelError(); }
};

// The nine coordinates make three vertices and the four words one face: corners 0, 1, 2 and flags
// 7.
Bytes GoodFile() { return EditorFile({MeshObject("T", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 7})}); }

TEST_F(ModelErrors, TextsOfEveryCode) {
  // The index is the code. 0 and 8 give the fallback text just as 9 and -1 do, so 7 is the highest
  // code with a text of its own.
  const char* texts[] = {"Unknown error!",
                         "Filename is empty!",
                         "Can't open .3DS file!",
                         "Can't read .3DS file!",
                         "Not enough memory available to load .3DS file!",
                         "Not a 3DS file or corrupted file!",
                         "Fatal error in .3DS file!",
                         "Can't free up 3DS structure!",
                         "Unknown error!"};
  for (int code = 0; code <= 8; ++code) EXPECT_STREQ(ModelErrorText(code), texts[code]) << code;
  EXPECT_STREQ(ModelErrorText(9), "Unknown error!");
  EXPECT_STREQ(ModelErrorText(-1), "Unknown error!");
}

TEST_F(ModelErrors, EmptyFileNameTouchesNothing) {
  Model* model = nullptr;
  EXPECT_FALSE(LoadModel(model, ""));
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(TakeModelError(), 1);
}

TEST_F(ModelErrors, CodeStaysSetAndBlocksLoadingAndFreeingUntilTaken) {
  WriteFileBytes("good.3ds", GoodFile());
  Model* model = nullptr;
  EXPECT_FALSE(LoadModel(model, "missing.3ds"));
  EXPECT_EQ(model, nullptr);

  // This file is sound, as the load after the take proves. It fails here because code 2 from the
  // missing file is still pending.
  EXPECT_FALSE(LoadModel(model, "good.3ds"));
  EXPECT_EQ(model, nullptr);  // left as it was

  // The first take hands out the code of the original failure and resets it, so the second finds
  // 0. The refused load has not replaced it.
  EXPECT_EQ(TakeModelError(), 2);
  EXPECT_EQ(TakeModelError(), 0);
  ASSERT_TRUE(LoadModel(model, "good.3ds"));
  ASSERT_NE(model, nullptr);

  // A pending error makes FreeModel release nothing, too.
  Model* none = nullptr;
  // Freeing null sets code 7, and that pending code is what makes the next call refuse a real
  // model.
  EXPECT_FALSE(FreeModel(none));
  EXPECT_FALSE(FreeModel(model));
  // After a refused free the caller still owns the model. The pointer must stay set, so that the
  // free after the take can release it and null it.
  EXPECT_NE(model, nullptr);
  EXPECT_EQ(TakeModelError(), 7);
  EXPECT_TRUE(FreeModel(model));
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(TakeModelError(), 0);
}

TEST_F(ModelErrors, FreeModelOfNullGivesCode7) {
  Model* model = nullptr;
  EXPECT_FALSE(FreeModel(model));
  int32_t code = TakeModelError();
  EXPECT_EQ(code, 7);
  EXPECT_STREQ(ModelErrorText(code), "Can't free up 3DS structure!");
}

TEST_F(ModelErrors, FolderInsteadOfFileCannotBeRead) {
  // fopen succeeds on a folder but no byte can be read from it.
  Model* model = nullptr;
  EXPECT_FALSE(LoadModel(model, "."));
  int32_t code = TakeModelError();
  // Whether a folder fails at opening or at the first read depends on the C library, so both codes
  // pass.
  EXPECT_TRUE(code == 2 || code == 3) << code;
  // The code has been taken by now; while pending it would make this FreeModel refuse and leak the
  // model.
  if (model != nullptr) FreeModel(model);
}

// Files that are no 3DS file give false and code 5, and still a model with
// every count 0.
TEST_F(ModelErrors, NotA3dsFile) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The first case is a well-formed chunk tree that lacks just the enclosing 0x4D4D chunk. The
  // third has that id but ends after 3 of the 6 header bytes, so a matching id alone is not
  // enough.
  const Case cases[] = {
      {"editor chunk first", Chunk(0x3D3D, {MeshObject("T", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 7})})},
      {"empty file", {}},
      {"shorter than a chunk header", {0x4D, 0x4D, 0x06}},
      {"zero bytes only", Bytes(64, 0)},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model* model = nullptr;
    EXPECT_FALSE(LoadBytes(c.bytes, model));
    // Taking the code here lets FreeModel below do its work and the next case load.
    EXPECT_EQ(TakeModelError(), 5);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->objectCount + model->cameraCount + model->lightCount + model->materialCount + model->trackCount, 0);
    EXPECT_EQ(model->objects, nullptr);
    EXPECT_TRUE(FreeModel(model));
  }
}

TEST_F(ModelErrors, SecondTopLevelChunkThatIsNotMainStopsWithWhatWasRead) {
  // Cat puts the editor chunk behind the main chunk's stated end, so it stands at top level and
  // not inside Main.
  Bytes file = Cat({GoodFile(), Chunk(0x3D3D, {})});
  Model* model = nullptr;
  EXPECT_FALSE(LoadBytes(file, model));
  EXPECT_EQ(TakeModelError(), 5);
  ASSERT_NE(model, nullptr);
  // A false result does not mean an empty model: the object read before the stray chunk stays, and
  // the caller has to free it.
  EXPECT_EQ(model->objectCount, 1);
  EXPECT_TRUE(FreeModel(model));
}

TEST_F(ModelErrors, ChunkOfLengthZeroEndsItsLevelQuietly) {
  // A length of 0 is less than the 6-byte header, so it gives no way to the next chunk. The
  // enclosing lengths still count the real bytes, which leaves "Dropped" in the file but unread.
  Bytes file = EditorFile({MeshObject("Kept", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 7}), ChunkWithLength(0x4000, 0),
                           MeshObject("Dropped", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 7})});
  Model* model = nullptr;
  ASSERT_TRUE(LoadBytes(file, model));
  EXPECT_EQ(model->objectCount, 1);
  EXPECT_STREQ(model->objects[0]->name, "Kept");
  EXPECT_TRUE(FreeModel(model));
}

TEST_F(ModelErrors, DataOfAnEarlierFileNeverReachesTheNextModel) {
  // The second file's vertex list has no object of its own; the object of the
  // first (already freed) model must not receive it.
  Model* first = nullptr;
  ASSERT_TRUE(LoadBytes(GoodFile(), first));
  ASSERT_TRUE(FreeModel(first));
  Model* second = nullptr;
  // The vertex list sits directly in the editor chunk, with no 0x4000 or 0x4100 around it. That
  // gives code 6, not 5, since the file does begin as a 3DS file.
  EXPECT_FALSE(LoadBytes(EditorFile({Chunk(0x4110, {Word(1), Singles({1, 2, 3})})}), second));
  EXPECT_EQ(TakeModelError(), 6);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->objectCount, 0);
  EXPECT_TRUE(FreeModel(second));
}

}  // namespace
