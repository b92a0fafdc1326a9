#include "show_fixture.h"

#include "show_expectations.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "app/show_frames.h"
#include "app/show_random.h"
#include "display/display_settings.h"
#include "display/display.h"
#include "archive/datafile.h"
#include "archive/archive_reader.h"
#include "app/show_loading.h"
#include "app/show_assets.h"
#include "app/program_handles.h"
#include "app/start_up.h"
#include "app/virtual_show.h"
#include "base/frame_buffer.h"
#include "base/program_end.h"
#include "base/timing.h"
#include "formats/picture.h"
#include "formats/tga_writer.h"
#include "music/music.h"
#include "music/tiny_xm.h"
#include "scene/scene_fixture.h"
#include "support/end_guard.h"
#include "support/program_ended.h"
#include "support/scratch_dir.h"

namespace showtest {
namespace {

// Appends in place: gcc 12 misreads chains of + on temporaries as overlapping copies.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined.append(part);
  return joined;
}

// Sizes the effects can draw: the 256 x 256 textures and the full-screen images
// exactly, the others smaller than the screen so that their shaking shows.
void FixtureSize(PictureSlot slot, uint16_t* width, uint16_t* height) {
  switch (slot) {
    case PictureBoom0: case PictureBoom1: case PictureBoom2: case PictureBoom3: *width = 200; *height = 150; return;
    case PictureBrighten: *width = 240; *height = 160; return;
    case PictureTunnel: case PicturePotential: case PictureGrid: case PicturePlane: *width = *height = 256; return;
    case PictureCredit1: case PictureCredit2: case PictureCredit3: case PictureCredit4:
    case PictureCredit5: case PictureCredit6: case PictureCredit7: case PictureCredit8:
      *width = 120; *height = 40; return;
    case PictureTitle1: case PictureTitle2: *width = 140; *height = 100; return;
    default: *width = 320; *height = 200; return;
  }
}

// Each picture gets its own colour and a pattern, so that frames tell them apart.
void WritePicture(const std::string& path, uint16_t width, uint16_t height, uint32_t seed) {
  Picture picture = MakePicture(width, height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t checker = ((x / 16) ^ (y / 16)) & 1;
      const uint32_t base = (seed * 0x9E3779B1u) | 0x00404040u;
      picture.pixels[y * width + x] = (checker ? base : base >> 1) & 0x00FFFFFFu;
    }
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteTga(path.c_str(), picture);
  FreePicture(&picture);
}

// One square per material in front of every camera (at least two), and `extra`
// more, so that no two scenes have the same number of objects.
void WriteScene(const std::string& path, int cameras, int materials, int extra) {
  Model* model = scenetest::StartModel(0, 320);
  std::vector<std::string> names;
  for (int m = 0; m < materials; ++m) names.push_back(Join({"m", std::to_string(m)}));
  for (const std::string& name : names) scenetest::AddMaterial(model, name.c_str());
  const int squares = (materials < 2 ? 2 : materials) + extra;
  for (int m = 0; m < squares; ++m) {
    const std::string name = Join({"square", std::to_string(m)});
    scenetest::AddSquare(model, name.c_str(), static_cast<float>(m % 6) * 12 - 30, static_cast<float>(m / 6) * 12 - 18,
                         0, 10, names[m % materials].c_str());
    scenetest::AddStillNode(model, name.c_str(), static_cast<uint16_t>(m));
  }
  // Cameras drift sideways over the frames, so that a frame number shows in the picture.
  uint16_t node = 100;
  for (int c = 0; c < cameras; ++c) {
    const std::string name = Join({"camera", std::to_string(c)});
    const float x = static_cast<float>(c);
    scenetest::AddCamera(model, name.c_str(), node, {x, -5, 90}, {0, 0, 0});
    for (ModelTrack* track = model->trackList; track != nullptr; track = track->next) {
      if (track->kind == TrackKindCamera && track->nodeNumber == node) {
        scenetest::SetPositionKeys(model, track, {{0, x, -5, 90}, {320, x + 60, 15, 90}});
      }
    }
    node = static_cast<uint16_t>(node + 2);
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  scenetest::WriteModel(model, path);
}

// 45 orders: most pass in 0.63 s (speed 1 at 255 BPM); the fly-through's four
// (speed 7) are slow enough that every quarter row shows at 60 frames a second, and
// the switch-off's (speed 4) that every row does, also the first after the fly-through's last frame.
std::vector<uint8_t> TestModule() {
  tinyxm::Song song;
  song.speed = 1;
  song.bpm = 255;
  tinyxm::Pattern quick{64, {{0, 0, 49, 1, 0, 0x0F, 1}}};
  tinyxm::Pattern flight{64, {{0, 0, 49, 1, 0, 0x0F, 7}}};
  tinyxm::Pattern closing{64, {{0, 0, 49, 1, 0, 0x0F, 4}}};
  song.patterns = {quick, flight, closing};
  for (int order = 0; order < 45; ++order) {
    song.orders.push_back(order >= 39 && order <= 42 ? 1 : order == 43 ? 2 : order == 44 ? 2 : 0);
  }
  return tinyxm::Build(song);
}

using testsupport::ProgramEnded;
using testsupport::ThrowProgramEnded;

// What the frame observer records into, and the caller's own look at each frame.
struct Recording {
  ShowRun* run;
  const std::function<void(const ShowFrame&)>* onFrame;
};

uint32_t WhiteRunInColumn160(const uint32_t* frame) {
  uint32_t y = 0;
  while (y < FrameHeight && frame[y * FrameWidth + 160] == 0xFFFFFFFFu) ++y;
  return y;
}

uint32_t FrameStartMs = 0;
std::vector<LoggedWait> WaitsOfFrame;

// Virtual time's own clock, noting each wait and what the frame showed when it began.
void NoteWaitThenWait(uint32_t ms) {
  const bool white = std::all_of(FrameBuffer, FrameBuffer + FramePixels, [](uint32_t p) { return p == 0xFFFFFFFFu; });
  WaitsOfFrame.push_back({ms, white});
  WaitVirtualMilliseconds(ms);
}

void RecordFrame(const ShowFrame& frame, void* context) {
  const Recording& recording = *static_cast<const Recording*>(context);
  LoggedFrame logged{frame.number, frame.timeMs, FrameStartMs, frame.scene, frame.hasPosition, frame.order,
                     frame.row, FrameCrc(frame.frameBuffer), WhiteRunInColumn160(frame.frameBuffer), {},
                     frame.stage, std::move(WaitsOfFrame), MusicClockNanos(MainMusic)};
  WaitsOfFrame.clear();
  logged.randoms.assign(frame.randoms->values, frame.randoms->values + frame.randoms->count);
  if (frame.hasPosition) {
    std::vector<int64_t>& starts = recording.run->orderStartNanos;
    if (starts.size() <= frame.order) starts.resize(frame.order + 1u, -1);
    if (starts[frame.order] < 0) starts[frame.order] = MusicOrderStartNanos(MainMusic, frame.order);
  }
  recording.run->frames.push_back(std::move(logged));
  if (*recording.onFrame) (*recording.onFrame)(frame);
  FrameStartMs = ReadClock();
}

}  // namespace

uint32_t FrameCrc(const uint32_t* frame) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(frame), FrameBytes));
}

void WriteShowDatafile(const std::string& folder, const std::string& leaveOut,
                       const std::vector<ResizedEntry>& resized) {
  const auto sizeOf = [&](std::string_view entry, uint16_t* width, uint16_t* height) {
    for (const ResizedEntry& other : resized) {
      if (other.entry == entry) *width = other.width, *height = other.height;
    }
  };
  std::filesystem::create_directories(folder + "/music");
  testsupport::WriteFileBytes(folder + "/music/Vesper.xm", TestModule());
  // Every entry its own colour, so that a slot shows which entry it holds.
  uint32_t seed = 1;
  for (const SlotEntry& picture : PictureSlotEntries()) {
    uint16_t width = 0, height = 0;
    FixtureSize(picture.slot, &width, &height);
    sizeOf(picture.entry, &width, &height);
    WritePicture(Join({folder, "/", picture.entry}), width, height, seed++);
  }
  int extra = 0;
  for (const ModelEntries& scene : SceneSlotEntries()) {
    const int materials = static_cast<int>(scene.textures.size());
    WriteScene(Join({folder, "/", scene.scene}), scene.cameras, materials, extra++);
    for (int slot = 0; slot < materials; ++slot) {
      const bool again = std::find(scene.textures.begin(), scene.textures.begin() + slot,
                                   std::string_view(scene.textures[slot])) != scene.textures.begin() + slot;
      uint16_t width = 256, height = 256;
      sizeOf(scene.textures[slot], &width, &height);
      if (!again) WritePicture(Join({folder, "/", scene.textures[slot]}), width, height, seed++);
    }
  }
  if (!leaveOut.empty()) std::filesystem::remove(Join({folder, "/", leaveOut}));
  std::string output;
  const int status =
      testsupport::RunCommand(testsupport::ToolPath("vesper-pack") + " '" + folder + "' Vesper.dat 2>&1", &output);
  if (status != 0) throw std::runtime_error("vesper-pack failed: " + output);
}

ShowRun RunWholeShow(const std::function<void(const ShowFrame&)>& onFrame, bool keepStandardError,
                     const char* option) {
  ShowRun run;
  Recording recording{&run, &onFrame};
  PrepareVirtualShow(VirtualTimeSettings{60, nullptr, nullptr});
  SetClockSource(ClockSource{ReadVirtualMilliseconds, NoteWaitThenWait});
  FrameStartMs = 0;
  WaitsOfFrame.clear();
  SetShowFrameObserver(RecordFrame, &recording);
  SetProgramEndHook(ThrowProgramEnded);
  if (keepStandardError) testing::internal::CaptureStderr();
  try {
    const char* const arguments[] = {"vesper", option};
    RunShow(option != nullptr ? 2 : 1, arguments);
  } catch (const ProgramEnded& ended) {
    run.status = ended.status;
  }
  if (keepStandardError) run.standardError = testing::internal::GetCapturedStderr();
  testsupport::InstallEndGuard();
  SetShowFrameObserver(nullptr, nullptr);
  // Leaves nothing behind for the next run in this process.
  ForgetVirtualShow();
  return run;
}


void LoadedShowTest::SetUpTestSuite() {
  WriteShowDatafile();
  DisplaySettings display;
  display.backend = DisplayBackend::Headless;
  SetDisplaySettings(display);
  OpenDisplay(320, 200, &MainWindow);
  UnpackDatafile("Vesper.dat", "temp.dat", MainWindow);
  LoadShowAssets(ArchiveOpen("temp.dat"));
}

void LoadedShowTest::TearDownTestSuite() {
  ReleaseShowAssets();
  ArchiveForgetAll();
}

void LoadedShowTest::SetUp() { ResetShowRandom(); }

}  // namespace showtest
