// Files that contradict themselves: the reader stops with false and code 6
// (or 5), keeps what it read before the fault, and never reads or writes
// outside its buffer or its arrays (the sanitizer build shows it). They are
// read from memory, which shares every step after the file's one read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/model.h"
#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "model_fixtures.h"

namespace {

using namespace modeltest;

class CorruptModel : public ::testing::Test {
 protected:
  // A pending error makes the next load refuse, so one left by an earlier test is taken away
  // first, and TearDown does the same for the tests that follow.
  void SetUp() override { TakeModelError(); }
  void TearDown() override { TakeModelError(); }
};

// A vertex list is a 16-bit count followed by three floats a vertex. These three vertices make the
// corner indices 0 to 2 valid, and 3 the first one out of range.
Bytes Vertices3() { return Chunk(0x4110, {Word(3), Singles({0, 0, 0, 1, 0, 0, 0, 1, 0})}); }
// A face is four words, its three corners and one more, after the 16-bit face count. The defaults
// fit Vertices3, so a case spoils just the corner it is about.
Bytes OneFace(uint16_t a = 0, uint16_t b = 1, uint16_t c = 2) {
  return Chunk(0x4120, {Word(1), Word(a), Word(b), Word(c), Word(7)});
}
Bytes Mesh(std::initializer_list<Bytes> chunks) {
  return Chunk(0x4000, {Name("Bad"), Chunk(0x4100, {Cat(chunks)})});
}
// A complete object that loads without a fault, placed before the damage to show that earlier work
// is kept.
Bytes Good(const char* name) {
  return Chunk(0x4000, {Name(name), Chunk(0x4100, {Vertices3(), OneFace()})});
}

// objectsKept also counts an object whose own contents are faulty, as long as its 0x4100 chunk was
// accepted.
struct CorruptCase {
  const char* what;
  Bytes file;
  uint16_t objectsKept;  // read before the fault
};

TEST_F(CorruptModel, InconsistentFilesGiveCode6AndKeepWhatCameBefore) {
  // The expected counts follow from where the reader stops. A vertex count of 0 behind a good
  // object leaves 2, because the second object's 0x4100 chunk was already entered. When that chunk
  // claims 5000 bytes, its header is refused and only 1 remains. A fault ahead of a good object
  // leaves 0, since nothing after it is read.
  const CorruptCase cases[] = {
      {"main chunk longer than the file", ChunkWithLength(0x4D4D, 1000, {Chunk(0x3D3D, {Good("A")})}), 0},
      {"chunk longer than its parent",
       EditorFile({Good("A"), Chunk(0x4000, {Name("B"), ChunkWithLength(0x4100, 5000, {Vertices3()})})}), 1},
      {"chunk shorter than its header", EditorFile({Good("A"), ChunkWithLength(0x4000, 3, {Name("B")})}), 1},
      {"vertex list before any object", EditorFile({Vertices3(), Good("A")}), 0},
      {"matrix before any object", EditorFile({Chunk(0x4160, {Singles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})})}), 0},
      {"visibility before any object", EditorFile({Chunk(0x4165, {Bytes{0}})}), 0},
      {"vertex count of 0", EditorFile({Good("A"), Mesh({Chunk(0x4110, {Word(0)})})}), 2},
      {"face count of 0", EditorFile({Good("A"), Mesh({Vertices3(), Chunk(0x4120, {Word(0)})})}), 2},
      {"mapping count of 0", EditorFile({Good("A"), Mesh({Vertices3(), OneFace(), Chunk(0x4140, {Word(0)})})}), 2},
      {"mapping count beyond the vertices",
       EditorFile({Mesh({Vertices3(), Chunk(0x4140, {Word(4), Singles({0, 0, 0, 0, 0, 0, 0, 0})})})}), 1},
      {"mapping list before the vertex list",
       EditorFile({Mesh({Chunk(0x4140, {Word(1), Singles({0.5f, 0.5f})}), Vertices3()})}), 1},
      {"faces mapping index beyond the faces",
       EditorFile({Mesh({Vertices3(), Chunk(0x4120, {Word(1), Word(0), Word(1), Word(2), Word(7),
                                                     Chunk(0x4130, {Name("M"), Word(1), Word(1)})})})}),
       1},
      {"faces mapping list before the face list",
       EditorFile({Mesh({Vertices3(), Chunk(0x4130, {Name("M"), Word(1), Word(0)})})}), 1},
      {"face corner beyond the vertices", EditorFile({Mesh({Vertices3(), OneFace(0, 1, 3)})}), 1},
      {"faces without vertices", EditorFile({Mesh({OneFace()})}), 1},
      {"vertex count beyond the chunk", EditorFile({Mesh({Chunk(0x4110, {Word(1000), Singles({0, 0, 0})})})}), 1},
      {"face count beyond the chunk", EditorFile({Mesh({Vertices3(), Chunk(0x4120, {Word(60000), Word(0)})})}), 1},
      {"name without its zero byte", EditorFile({Good("A"), Chunk(0x4000, {Bytes{'a', 'b', 'c'}})}), 1},
      {"material name before any material", EditorFile({Chunk(0xA000, {Name("M")})}), 0},
      {"texture file before any material", EditorFile({Chunk(0xA200, {Chunk(0xA300, {Name("t.tga")})})}), 0},
      {"ambient colour before any material", EditorFile({Chunk(0xA010, {Chunk(0x0011, {Bytes{1, 2, 3}})})}), 0},
      {"key block before any node", KeyframerFile({Chunk(0xB020, {KeyHeader(1), Dword(0), Word(0), Singles({1, 2, 3})})}),
       0},
      {"track name before any node", KeyframerFile({Chunk(0xB010, {Name("N"), Word(0), Word(0), Word(0)})}), 0},
      {"pivot before any node", KeyframerFile({Chunk(0xB013, {Singles({1, 2, 3})})}), 0},
      {"node number before any node", KeyframerFile({Chunk(0xB030, {Word(1)})}), 0},
      {"key count beyond the chunk", KeyframerFile({Chunk(0xB002, {Chunk(0xB021, {KeyHeader(50000), Dword(0)})})}), 0},
      {"key parameters beyond the chunk",
       KeyframerFile({Chunk(0xB002, {Chunk(0xB023, {KeyHeader(1), Dword(0), Word(0xFFFF), Singles({1, 2})})})}), 0},
      {"key block cut short", KeyframerFile({Chunk(0xB002, {Chunk(0xB020, {Word(0), Dword(0)})})}), 0},
      {"frames info cut short", KeyframerFile({Chunk(0xB008, {Dword(0)})}), 0},
      {"camera cut short", EditorFile({Chunk(0x4000, {Name("C"), Chunk(0x4700, {Singles({1, 2, 3})})})}), 0},
  };
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.what);
    Model* model = nullptr;
    EXPECT_FALSE(LoadMemoryBytes(c.file, model));
    // Taking the code also clears the way for the next case, whose load would refuse while an
    // error is pending.
    EXPECT_EQ(TakeModelError(), 6);
    // A failed load still hands over the part it had read, and the caller has to free it.
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->objectCount, c.objectsKept);
    EXPECT_TRUE(FreeModel(model));
  }
}

TEST_F(CorruptModel, DeeplyNestedChunksStopInsteadOfExhaustingTheStack) {
  // Main, then 100000 editor chunks each holding the next.
  const uint32_t depth = 100000;
  Bytes file;
  for (uint32_t i = 0; i <= depth; ++i) {
    // Each header is a whole chunk's start and declares everything behind it as its contents. The
    // first states 100001 * 6 = 600006 bytes, the size of the file, and the last states 6, an
    // empty chunk. All lengths agree, so the nesting depth is the only thing left to object to.
    Bytes header = Cat({Word(i == 0 ? 0x4D4D : 0x3D3D), Dword((depth + 1 - i) * 6)});
    file.insert(file.end(), header.begin(), header.end());
  }
  Model* model = nullptr;
  EXPECT_FALSE(LoadMemoryBytes(file, model));
  EXPECT_EQ(TakeModelError(), 6);
  EXPECT_TRUE(FreeModel(model));
}

TEST_F(CorruptModel, MoreThan65535RecordsOfOneKindStopTheWalk) {
  // Counts and indices are 16-bit: the 65536th light would wrap the count.
  Bytes light = Chunk(0x4600);
  Bytes lights;
  // Each light is a bare 6-byte header, so the count overflows long before the file becomes large:
  // 65536 of them take 393216 bytes.
  for (int i = 0; i < 65536; ++i) lights.insert(lights.end(), light.begin(), light.end());
  Model* model = nullptr;
  EXPECT_FALSE(LoadMemoryBytes(EditorFile({lights}), model));
  EXPECT_EQ(TakeModelError(), 6);
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->lightCount, 65535);
  EXPECT_NE(model->lights[65534], nullptr);
  // The last accepted light ends the list, so the refused one was neither counted nor linked.
  EXPECT_EQ(model->lights[65534]->next, nullptr);
  EXPECT_TRUE(FreeModel(model));
}

Bytes SampleFile() {
  Model* sample = MakeSampleModel();
  Bytes bytes = EncodeModel(*sample);
  ReleaseModel(sample);
  return bytes;
}

TEST_F(CorruptModel, EveryTruncationOfAValidFileFails) {
  const Bytes whole = SampleFile();
  // The main chunk's length still states the full size, so even a cut between two inner chunks
  // contradicts it, and no prefix may load. Very short prefixes can fail before a model exists,
  // which is why the pointer is tested before it is freed.
  for (size_t length = 0; length < whole.size(); ++length) {
    Model* model = nullptr;
    bool loaded = LoadMemoryBytes(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)), model);
    int32_t code = TakeModelError();
    EXPECT_FALSE(loaded) << length;
    EXPECT_TRUE(code == 5 || code == 6) << length << ": " << code;
    if (model != nullptr) {
      EXPECT_TRUE(FreeModel(model)) << length;
    }
  }
}

// The length follows the 2-byte id, lowest byte first, and includes the 6-byte header; a chunk
// thus ends at its start plus this value.
uint32_t LengthAt(const Bytes& file, size_t at) {
  return static_cast<uint32_t>(file[at + 2] | file[at + 3] << 8 | file[at + 4] << 16 | file[at + 5] << 24);
}

// The offsets of every chunk of a file our writer made, parents before
// their children; the fixed data before the children of the chunks that
// have both is skipped as the reader skips it.
void ListChunks(const Bytes& file, size_t start, size_t end, std::vector<size_t>& starts) {
  // This trusts the lengths it reads, so it fits only consistent files: a length of 0 would keep
  // the loop at the same place forever.
  for (size_t at = start; at + 6 <= end;) {
    uint16_t id = static_cast<uint16_t>(file[at] | file[at + 1] << 8);
    size_t chunkEnd = at + LengthAt(file, at);
    starts.push_back(at);
    size_t children = at + 6;
    switch (id) {
      // These chunks hold nothing but other chunks, so the first child starts right after the
      // header.
      case 0x4D4D: case 0x3D3D: case 0x4100: case 0xAFFF: case 0xA010: case 0xA200:
      case 0xB000: case 0xB002: case 0xB003: case 0xB004: case 0xB005: case 0xB006: case 0xB007:
        break;
      case 0x4000:
        while (file[children] != 0) ++children;
        ++children;
        break;
      case 0x4120:
        // The faces take a 2-byte count and 8 bytes each. With one face the children start 6 + 2 +
        // 8 = 16 bytes after the chunk's start.
        children += 2 + 8 * static_cast<size_t>(file[children] | file[children + 1] << 8);
        break;
      default:
        // Other chunks are taken as plain data; starting at the end makes the recursive call find
        // nothing.
        children = chunkEnd;
    }
    ListChunks(file, children, chunkEnd, starts);
    at = chunkEnd;
  }
}

TEST_F(CorruptModel, EveryCutWithParentLengthsFixedUpStaysInBounds) {
  // Every chunk that reached past the cut is made to end there, so that the
  // walk gets down to the innermost chunk and its handler meets the cut.
  const Bytes whole = SampleFile();
  std::vector<size_t> starts;
  ListChunks(whole, 0, whole.size(), starts);
  // Guards the test itself: a sample with few chunks would leave most handlers without a cut.
  ASSERT_GT(starts.size(), 50u);
  int failures = 0;
  // The first cut is at 6, so the main chunk's header stays complete and each run gets as far as
  // creating a model.
  for (size_t cut = 6; cut < whole.size(); ++cut) {
    Bytes file(whole.begin(), whole.begin() + static_cast<long>(cut));
    for (size_t at : starts) {
      // Left alone are chunks whose header is not wholly before the cut and chunks that end by it.
      // With a cut at 100, a chunk at 40 of length 80 would end at 120, so its length becomes 60.
      // Lengths are looked up in the whole file, since those in the copy may already be changed.
      if (at + 6 > cut || at + LengthAt(whole, at) <= cut) continue;
      Bytes length = Dword(static_cast<uint32_t>(cut - at));
      std::copy(length.begin(), length.end(), file.begin() + static_cast<long>(at) + 2);
    }
    Model* model = nullptr;
    bool loaded = LoadMemoryBytes(file, model);
    int32_t code = TakeModelError();
    // A cut between two chunks leaves a shorter valid file.
    EXPECT_EQ(loaded, code == 0) << cut;
    // Code 5 is not accepted here, unlike for the plain truncations, because the lengths now agree
    // with the file's size.
    EXPECT_TRUE(code == 0 || code == 6) << cut << ": " << code;
    if (!loaded) ++failures;
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(FreeModel(model)) << cut;
  }
  // Most cuts must fall inside some chunk's data. If more of them loaded, the shortened chunks
  // would not be reaching their handlers' checks.
  EXPECT_GT(failures, static_cast<int>(whole.size()) / 2);
}

TEST_F(CorruptModel, EveryByteSetTo0xFFNeverCrashes) {
  // Whatever a damaged byte does, the result is a model or an error code,
  // and never a read or write outside the buffer or the arrays.
  const Bytes whole = SampleFile();
  for (size_t at = 0; at < whole.size(); ++at) {
    Bytes damaged = whole;
    damaged[at] = 0xFF;
    Model* model = nullptr;
    bool loaded = LoadMemoryBytes(damaged, model);
    int32_t code = TakeModelError();
    // No particular outcome is required, since a changed float or name can still be valid and a
    // byte that was 0xFF already changes nothing. Only the return value and the error code must
    // agree.
    EXPECT_EQ(loaded, code == 0) << at;
    if (model != nullptr) {
      EXPECT_TRUE(FreeModel(model)) << at;
    }
  }
}

TEST_F(CorruptModel, MemoryAndFileGiveTheSameModelAndTheSameErrors) {
  const Bytes sample = SampleFile();
  Bytes cut(sample.begin(), sample.begin() + static_cast<long>(sample.size() / 2));
  // The inputs are a valid file, its first half, no bytes at all, and a main chunk id without its
  // length.
  for (const Bytes& bytes : {sample, cut, Bytes{}, Bytes{0x4D, 0x4D}}) {
    Model* fromFile = nullptr;
    Model* fromMemory = nullptr;
    const bool fileLoaded = LoadBytes(bytes, fromFile);
    // The file's error has to be taken before the memory load, which would otherwise refuse
    // because of it and not because of the bytes.
    const int32_t fileCode = TakeModelError();
    const bool memoryLoaded = LoadMemoryBytes(bytes, fromMemory);
    EXPECT_EQ(TakeModelError(), fileCode) << bytes.size();
    EXPECT_EQ(memoryLoaded, fileLoaded) << bytes.size();
    ASSERT_EQ(fromMemory != nullptr, fromFile != nullptr) << bytes.size();
    if (fromFile == nullptr) continue;
    EXPECT_EQ(fromMemory->totalBytes, fromFile->totalBytes) << bytes.size();
    // Encoding both models compares their contents without comparing pointers, and covers the
    // partly read model of the cut file too.
    EXPECT_TRUE(EncodeModel(*fromMemory) == EncodeModel(*fromFile)) << bytes.size();
    EXPECT_TRUE(FreeModel(fromFile));
    EXPECT_TRUE(FreeModel(fromMemory));
  }
  // A pending error makes the memory path refuse as well, leaving model alone.
  Model* none = nullptr;
  // Freeing a null model fails and leaves code 7 pending, which sets up the refusal below.
  EXPECT_FALSE(FreeModel(none));
  EXPECT_FALSE(LoadMemoryBytes(sample, none));
  EXPECT_EQ(none, nullptr);
  // The refused load neither used up the older error nor replaced it with one of its own.
  EXPECT_EQ(TakeModelError(), 7);
}

}  // namespace
