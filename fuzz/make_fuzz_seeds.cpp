// make-fuzz-seeds OUTDIR: the first inputs of every harness, made with our own
// writers: archives and datafiles, raw DEFLATE streams with their requests, TGA
// pictures, 3DS models and XM modules, one folder per harness below OUTDIR. It also
// fills OUTDIR/content, which the build packs into a datafile with vesper-pack.
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/datafile.h"
#include "archive/scramble.h"
#include "base/file_io.h"
#include "base/little_endian.h"
#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "formats/tga_writer.h"
#include "formats/xm_writer.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Folders are made on demand, so a writer opens a new harness folder just by naming it in a path;
// one that exists already is kept.
void Write(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  WriteWholeFileOrFail(path.string().c_str(), bytes.data(), bytes.size());
}

// Compressible filler that is the same on every run. Words has 70 letters without its final zero,
// and 7 divides 70, so steps of 7 alone would repeat the same ten letters; i / 13 shifts the
// position by one every 13 bytes. For i = 13 the index is (91 + 1) % 70 = 22, the "m" of "jumps".
Bytes Text(size_t size) {
  static const char Words[] = "the quick brown fox jumps over the lazy dog while seven waves roll in ";
  Bytes text(size);
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<uint8_t>(Words[(i * 7 + i / 13) % (sizeof Words - 1)]);
  return text;
}

// A linear congruential generator that wraps at 32 bits, so one seed gives the same bytes on every
// run. The top byte is taken because the low bits of such a generator repeat after short periods.
Bytes Noise(size_t size, uint32_t seed) {
  Bytes noise(size);
  for (uint8_t& byte : noise) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return noise;
}

Bytes RawDeflate(const Bytes& content, int level, int strategy) {
  z_stream stream{};
  // Negative window bits give a bare DEFLATE stream without zlib's header and checksum, the form
  // that ZIP entries hold and the inflate harness reads.
  deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy);
  // With room for the worst case, a single deflate call with Z_FINISH completes the stream; the
  // buffer is then cut to the bytes written.
  Bytes packed(deflateBound(&stream, static_cast<uLong>(content.size())));
  stream.next_in = const_cast<Bytef*>(content.data());
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

uint32_t Crc(const Bytes& bytes) {
  // The inner call returns the starting value of the checksum. Empty content gives 0, which is
  // also the right CRC of no bytes.
  return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

// The extra bytes go into the local header alone, and bit 0x0008 of flags moves the CRC and sizes
// behind the data. Both have defaults, so plain entries leave them out.
struct ZipEntry {
  std::string name;
  Bytes content;
  bool deflate;
  uint16_t flags = 0;
  Bytes extra = {};
};

// Local headers and data, then one central directory header per entry and the end record.
Bytes Zip(const std::vector<ZipEntry>& entries) {
  Bytes zip, central;
  for (const ZipEntry& entry : entries) {
    const Bytes data = entry.deflate ? RawDeflate(entry.content, 9, Z_DEFAULT_STRATEGY) : entry.content;
    // Taken before anything is appended, so it is the position of this entry's local header. In
    // descriptor.zip the first entry takes 30 + 5 + 100 bytes (header, name, data), so the second
    // one's offset is 135.
    const uint32_t offset = static_cast<uint32_t>(zip.size());
    // The two headers share most of their fields in the same order, so one pass fills both; the
    // isCentral branches add what only the directory has.
    for (Bytes* out : {&zip, &central}) {
      const bool isCentral = out == &central;
      PutLe32(*out, isCentral ? 0x02014B50 : 0x04034B50);
      if (isCentral) PutLe16(*out, 20);
      PutLe16(*out, 20);
      PutLe16(*out, entry.flags);
      PutLe16(*out, entry.deflate ? 8 : 0);
      PutLe32(*out, 0);
      // The local header of a streamed entry states zeros, while its directory record still gives
      // the real CRC and sizes.
      const bool sizesLater = (entry.flags & 0x0008) != 0 && !isCentral;
      PutLe32(*out, sizesLater ? 0 : Crc(entry.content));
      PutLe32(*out, sizesLater ? 0 : static_cast<uint32_t>(data.size()));
      PutLe32(*out, sizesLater ? 0 : static_cast<uint32_t>(entry.content.size()));
      PutLe16(*out, static_cast<uint32_t>(entry.name.size()));
      PutLe16(*out, isCentral ? 0 : static_cast<uint32_t>(entry.extra.size()));
      if (isCentral) {
        for (int i = 0; i < 4; ++i) PutLe16(*out, 0);  // comment, disk, internal attributes and half the external
        // The other half of the external attributes; the offset of the local header must follow
        // directly.
        PutLe16(*out, 0);
        PutLe32(*out, offset);
      }
      out->insert(out->end(), entry.name.begin(), entry.name.end());
      // The directory record stated an extra length of 0, so a reader finds the data only by using
      // the lengths in the local header.
      if (!isCentral) out->insert(out->end(), entry.extra.begin(), entry.extra.end());
    }
    zip.insert(zip.end(), data.begin(), data.end());
    // The data descriptor: signature, CRC, packed size and full size, placed right behind the data
    // they describe.
    if ((entry.flags & 0x0008) != 0) {
      PutLe32(zip, 0x08074B50);
      PutLe32(zip, Crc(entry.content));
      PutLe32(zip, static_cast<uint32_t>(data.size()));
      PutLe32(zip, static_cast<uint32_t>(entry.content.size()));
    }
  }
  // Directory records were gathered apart because they must follow the last entry's data; only now
  // is their position known.
  const uint32_t directoryOffset = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  PutLe32(zip, 0x06054B50);
  PutLe32(zip, 0);
  // The end record holds the count twice, for this disk and for the whole archive, which are equal
  // in a one-disk archive.
  PutLe16(zip, static_cast<uint32_t>(entries.size()));
  PutLe16(zip, static_cast<uint32_t>(entries.size()));
  PutLe32(zip, static_cast<uint32_t>(central.size()));
  PutLe32(zip, directoryOffset);
  PutLe16(zip, 0);
  return zip;
}

Bytes Datafile(const Bytes& archive) {
  Bytes datafile(DatafileSignature, DatafileSignature + DatafileSignatureLength);
  // The rest of the header is zeros. The scrambling below counts positions from the archive's
  // first byte, not from the start of the file.
  datafile.resize(DatafileHeaderSize, 0);
  for (size_t i = 0; i < archive.size(); ++i) datafile.push_back(ScrambleByte(archive[i], static_cast<uint32_t>(i)));
  return datafile;
}

void WriteArchiveSeeds(const fs::path& out) {
  // One archive mixes stored and deflated entries, an empty one, a name with backslashes and
  // capitals, and a local extra field. The same bytes are written again as a datafile, which takes
  // the harness through its unscrambling branch.
  const Bytes mixed = Zip({{"gfx/texts/echo.tga", Noise(60, 1), false},
                           {"3d/spin1/spin1.3ds", Text(3000), true},
                           {"empty", {}, false},
                           {"GFX\\2D_TEX\\grid.tga", Text(200), true, 0, Bytes{0x55, 0x54, 5, 0, 1, 0, 0, 0, 0}},
                           {"music/Vesper.xm", Noise(300, 2), true}});
  Write(out / "archive" / "mixed.zip", mixed);
  Write(out / "archive" / "mixed.dat", Datafile(mixed));
  Write(out / "archive" / "descriptor.zip", Zip({{"first", Text(100), false}, {"streamed", Text(500), true, 0x0008}}));
  // A long entry whose output crosses the decoder's 32768-byte window.
  Write(out / "archive" / "long.zip", Zip({{"long.txt", Text(70000), true}}));
  // Files that vesper-pack turns into a datafile at build time.
  Write(out / "content" / "gfx" / "warning.tga", Noise(120, 3));
  Write(out / "content" / "gfx" / "texts" / "feat.tga", Text(900));
  Write(out / "content" / "3d" / "capsule" / "knot.tga", Text(5000));
}

void WriteInflateSeeds(const fs::path& out) {
  struct Stream {
    const char* name;
    Bytes content;
    int level, strategy;
    uint32_t skip, count, shortfall;
  };
  const Bytes noise = Noise(2000, 4);
  // Level 0 makes stored blocks and Z_FIXED the fixed codes. "rle" asks for one byte less than its
  // 2500. "windows" asks for bytes 70000 to 79999, so its range completes at the boundary 3 *
  // 32768 = 98304, before the content ends at 100000. Every skip is below 2^17 and every count
  // below 2^16, so the harness's masks leave them unchanged.
  const Stream streams[] = {
      {"stored", Text(1000), 0, Z_DEFAULT_STRATEGY, 0, 1000, 0},
      {"fixed", Text(1500), 9, Z_FIXED, 100, 200, 0},
      {"dynamic", Text(3000), 9, Z_DEFAULT_STRATEGY, 0, 3000, 0},
      {"huffman-only", noise, 9, Z_HUFFMAN_ONLY, 1000, 1000, 0},
      {"rle", Text(2500), 9, Z_RLE, 0, 2499, 0},
      {"windows", Text(100000), 9, Z_DEFAULT_STRATEGY, 70000, 10000, 0},
      {"understated", Text(5000), 1, Z_DEFAULT_STRATEGY, 0, 5000, 40},
  };
  for (const Stream& stream : streams) {
    Bytes input;
    // The request takes 4 + 4 + 2 bytes, the ten that the harness reads before the stream. A
    // change on one side needs the same change on the other.
    PutLe32(input, stream.skip);
    PutLe32(input, stream.count);
    PutLe16(input, stream.shortfall);
    const Bytes packed = RawDeflate(stream.content, stream.level, stream.strategy);
    input.insert(input.end(), packed.begin(), packed.end());
    Write(out / "inflate" / (std::string(stream.name) + ".bin"), input);
  }
}

void WriteTgaSeeds(const fs::path& out) {
  const struct {
    uint16_t width, height;
  } sizes[] = {{1, 1}, {2, 2}, {7, 3}, {32, 32}};
  for (const auto& size : sizes) {
    Picture picture = MakePicture(size.width, size.height);
    // Each color byte grows by its own step, so swapped channels or rows would show: pixel 1 is
    // 0x010305 and pixel 2 is 0x02060A.
    for (uint32_t i = 0; i < uint32_t{size.width} * size.height; ++i) picture.pixels[i] = i * 0x010305u;
    const fs::path path = out / "tga" / (std::to_string(size.width) + "x" + std::to_string(size.height) + ".tga");
    // WriteTga is given the path directly and does not go through Write, so the folder has to be
    // made here.
    fs::create_directories(path.parent_path());
    WriteTga(path.string().c_str(), picture);
    FreePicture(&picture);
  }
}

// Tension and bias are the same for every key; only the flag word differs between callers.
void SetKey(SplineParams& params, uint16_t flags) {
  params.flags = flags;
  params.tension = 0.5f;
  params.bias = -0.25f;
}

// A small scene with every kind of record and key the reader knows.
Model* SampleModel() {
  // The caller owns the model and must hand it to ReleaseModel.
  Model* model = NewModel();
  ModelMaterial* brick = AddModelMaterial(model, "Brick");
  brick->ambient[0] = 10;
  SetModelName(brick->textureFile, "brick.tga");
  brick->texturePercent = 100;
  AddModelMaterial(model, "Glass");

  ModelObject* cube = AddModelObject(model, "Cube");
  // The array gets its size here, before any element is written; the faces and keys below follow
  // the same order.
  ReplaceModelArray(model, cube->vertices, cube->vertexCount, 4);
  for (uint16_t i = 0; i < 4; ++i) {
    // The first two coordinates run through the corners of a unit square and the third rises with
    // i: vertex 3 is (1, 1, 3), with 0.75 and 0.25 as its last two values.
    cube->vertices[i] = ModelVertex{float(i & 1), float(i >> 1), float(i), 0.25f * i, 1.0f - 0.25f * i};
  }
  ReplaceModelArray(model, cube->faces, cube->faceCount, 2);
  // The two triangles share the edge between vertices 1 and 2 and cover the square. Corner numbers
  // must stay below the four vertices, and the materials are named as they were added above.
  cube->faces[0] = ModelFace{0, 1, 2, true, true, true, false, false, "Brick", 0};
  cube->faces[1] = ModelFace{1, 3, 2, true, false, true, true, false, "Glass", 0};
  for (int row = 0; row < 3; ++row) cube->meshMatrix[row][row] = 1;
  cube->visible = true;

  AddModelLight(model, "Sun");
  ModelCamera* camera = AddModelCamera(model, "Camera01");
  camera->position[2] = -50;
  camera->target[1] = 2;
  camera->lens = 35;

  model->lastFrame = 30;
  model->frameCount = 30;
  // The camera and its target share one name, so the kind is what tells their tracks apart.
  const struct {
    uint8_t kind;
    const char* name;
  } tracks[] = {{TrackKindObject, "Cube"}, {TrackKindCamera, "Camera01"}, {TrackKindCameraTarget, "Camera01"}};
  uint16_t number = 0;
  for (const auto& t : tracks) {
    ModelTrack* track = AddModelTrack(model, t.kind, t.name);
    track->nodeNumber = number++;
    track->parent = ModelNoParent;
    track->pivot[0] = 1;
    ReplaceModelArray(model, track->positionKeys, track->positionKeyCount, 2);
    // The second key sits on the model's last frame, so the movement spans the whole animation.
    track->positionKeys[1].frame = 30;
    track->positionKeys[1].value[0] = 5;
    SetKey(track->positionKeys[1].params, 0x0005);
    // Rotation, scale and morph keys go to the object alone, field of view and roll to the camera;
    // the target keeps just its position keys.
    if (t.kind == TrackKindObject) {
      ReplaceModelArray(model, track->rotationKeys, track->rotationKeyCount, 2);
      track->rotationKeys[1] = ModelRotationKey{20, 1.5f, {0, 1, 0}, {}};
      ReplaceModelArray(model, track->scaleKeys, track->scaleKeyCount, 1);
      track->scaleKeys[0] = ModelVectorKey{0, {1, 1, 1}, {}};
      ReplaceModelArray(model, track->morphKeys, track->morphKeyCount, 1);
      // The morph target is the cube itself, so the name is one the model contains.
      SetModelName(track->morphKeys[0].targetName, "Cube");
    }
    if (t.kind == TrackKindCamera) {
      ReplaceModelArray(model, track->fovKeys, track->fovKeyCount, 1);
      track->fovKeys[0].value = 45;
      SetKey(track->fovKeys[0].params, 0x001F);
      ReplaceModelArray(model, track->rollKeys, track->rollKeyCount, 1);
      track->rollKeys[0].value = 10;
    }
  }
  // Comes after the last change to the model and before EncodeModel, as for the bare model below.
  FinishModel(model);
  return model;
}

void Write3dsSeeds(const fs::path& out) {
  Model* sample = SampleModel();
  Write(out / "3ds" / "sample.3ds", EncodeModel(*sample));
  ReleaseModel(sample);
  // One triangle with no materials, cameras or tracks, which covers the case where index 0 is
  // allowed although the arrays are empty.
  Model* bare = NewModel();
  ModelObject* object = AddModelObject(bare, "Tri");
  ReplaceModelArray(bare, object->vertices, object->vertexCount, 3);
  ReplaceModelArray(bare, object->faces, object->faceCount, 1);
  object->faces[0] = ModelFace{0, 1, 2, true, true, true, false, false, "", 0};
  FinishModel(bare);
  Write(out / "3ds" / "bare.3ds", EncodeModel(*bare));
  ReleaseModel(bare);
}

xm::Instrument Tone(const char* name, int period) {
  xm::Instrument instrument;
  instrument.name = name;
  for (int i = 0; i < 64; ++i) {
    // The period should divide 64, so that the loop over all 64 frames joins without a jump: 64
    // gives one full wave and 16 gives four. The peak of 8000 fits well within 16 bits.
    instrument.sample.frames.push_back(static_cast<int16_t>(8000 * std::sin(6.2831853 * i / period)));
  }
  instrument.sample.loop = xm::Loop::Forward;
  instrument.sample.loopLength = 64;
  // Points are a tick and a volume. The sustain index 1 is the second point, so a held note stays
  // at 40 and falls to 0 only after its key-off.
  instrument.volume.points = {{0, 64}, {8, 40}, {20, 0}};
  instrument.volume.sustain = 1;
  instrument.fadeout = 1024;
  instrument.vibratoDepth = 4;
  instrument.vibratoRate = 8;
  return instrument;
}

void WriteXmSeeds(const fs::path& out) {
  xm::Module module;
  module.name = "fuzz seed";
  module.channels = 2;
  // Pattern 0 is played twice, so the order list is longer than the pattern list.
  module.orders = {0, 1, 0};
  for (int p = 0; p < 2; ++p) {
    xm::Pattern pattern;
    pattern.rows = 8;
    // Eight rows of two channels; the size must follow whenever either number changes.
    pattern.cells.resize(16);
    pattern.cells[0] = {xm::MiddleC, 1, 0x50, 0, 0};
    pattern.cells[3] = {xm::MiddleC + 7, 2, 0, 0x0A, 0x0F};  // volume slide
    pattern.cells[8] = {xm::KeyOff, 0, 0, 0x0F, 0x05};       // speed
    // The note depends on p, which is what makes the two patterns differ.
    pattern.cells[13] = {static_cast<uint8_t>(xm::MiddleC + p), 1, 0, 0x04, 0x44};  // vibrato
    module.patterns.push_back(pattern);
  }
  module.instruments = {Tone("sine", 64), Tone("fast", 16)};
  Write(out / "xm" / "two-patterns.xm", xm::WriteModule(module));
  // The order list shrinks together with the patterns, since an order of 1 would name a pattern
  // that is gone. Clearing the points gives the smaller module an instrument without a volume
  // envelope.
  module.orders = {0};
  module.patterns.resize(1);
  module.instruments.resize(1);
  module.instruments[0].volume.points.clear();
  Write(out / "xm" / "one-pattern.xm", xm::WriteModule(module));
}

}  // namespace

int main(int argc, char** argv) {
  // argv[1] is read only when there is exactly one argument. A lone --help prints to stdout and
  // succeeds; a wrong number of arguments prints to stderr and returns 1, even if --help is among
  // them.
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fputs("usage: make-fuzz-seeds OUTDIR\n  writes the first inputs of every fuzz harness below OUTDIR\n",
               argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 1;
  }
  const fs::path out = argv[1];
  // The writers share nothing but the output folder, so their order does not matter.
  WriteArchiveSeeds(out);
  WriteInflateSeeds(out);
  WriteTgaSeeds(out);
  Write3dsSeeds(out);
  WriteXmSeeds(out);
  return 0;
}
