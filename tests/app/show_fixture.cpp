#include "show_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "app/show_frames.h"
#include "app/start_up.h"
#include "app/virtual_show.h"
#include "base/frame_buffer.h"
#include "base/program_end.h"
#include "formats/picture.h"
#include "formats/tga_writer.h"
#include "music/tiny_xm.h"
#include "scene/scene_fixture.h"
#include "support/end_guard.h"
#include "support/scratch_dir.h"

namespace showtest {
namespace {

// Appends in place: gcc 12 misreads chains of + on temporaries as overlapping copies.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined.append(part);
  return joined;
}

struct PictureEntry {
  const char* name;
  uint16_t width, height;
};

const PictureEntry PictureEntries[] = {
    {"gfx/pictures/boom0.tga", 200, 150}, {"gfx/pictures/boom1.tga", 200, 150},
    {"gfx/pictures/boom2.tga", 200, 150}, {"gfx/pictures/boom3.tga", 200, 150},
    {"gfx/pictures/brighten.tga", 240, 160}, {"gfx/2d_tex/tunnel.tga", 256, 256},
    {"gfx/2d_tex/potential.tga", 256, 256}, {"gfx/2d_tex/grid.tga", 256, 256},
    {"gfx/2d_tex/plane.tga", 256, 256}, {"gfx/warning.tga", 320, 200},
    {"gfx/fxpix/interf1.tga", 320, 200}, {"gfx/fxpix/interf2.tga", 320, 200},
    {"gfx/texts/echo.tga", 320, 200}, {"gfx/texts/feat.tga", 320, 200},
    {"gfx/texts/foxtrot.tga", 320, 200}, {"gfx/texts/c_alpha1.tga", 120, 40},
    {"gfx/texts/c_alpha2.tga", 120, 40}, {"gfx/texts/c_bravo1.tga", 120, 40},
    {"gfx/texts/c_bravo2.tga", 120, 40}, {"gfx/texts/c_delta1.tga", 120, 40},
    {"gfx/texts/c_delta2.tga", 120, 40}, {"gfx/texts/c_kilo1.tga", 120, 40},
    {"gfx/texts/c_kilo2.tga", 120, 40}, {"gfx/texts/_ves.tga", 140, 100},
    {"gfx/texts/_per.tga", 140, 100}, {"gfx/texts/0here.tga", 320, 200},
    {"gfx/texts/1comes.tga", 320, 200}, {"gfx/texts/2the.tga", 320, 200},
    {"gfx/texts/3pain.tga", 320, 200}, {"gfx/texts/not_fact.tga", 320, 200},
};

const char* const CemeteryTextures[] = {"grass", "stone", "marble", "_greet01", "wood2", "banner",
                                        "stone2", "wood1", "_greet02", "_greet03", "_greet04", "_greet05",
                                        "_greet06", "_greet07", "_greet08", "_greet09", "_greet10", "_greet11",
                                        "_greet12", "_greet13", "_greet14", "_greet15", "_greet16"};

struct SceneEntry {
  const char* folder;
  int cameras;
  int textures;
  std::vector<const char*> textureNames;
};

const std::vector<SceneEntry>& SceneEntries() {
  static const std::vector<SceneEntry> scenes = {
      {"spin1", 1, 1, {"spin1"}},       {"spin2", 1, 1, {"spin2"}},
      {"sphere", 1, 2, {"big", "small"}}, {"particle", 1, 2, {"wall", "spike"}},
      {"capsule", 2, 2, {"cylinder", "knot"}}, {"cemetery", 18, 24, {}},
  };
  return scenes;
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

// One square per material in front of every camera, a moving one for object 1.
void WriteScene(const std::string& path, int cameras, int materials) {
  Model* model = scenetest::StartModel(0, 320);
  std::vector<std::string> names;
  for (int m = 0; m < materials; ++m) names.push_back(Join({"m", std::to_string(m)}));
  for (const std::string& name : names) scenetest::AddMaterial(model, name.c_str());
  for (int m = 0; m < materials || m < 2; ++m) {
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

struct ProgramEnded {
  int status;
};
[[noreturn]] void ThrowProgramEnded(int status) { throw ProgramEnded{status}; }

ShowRun* CurrentRun = nullptr;
const std::function<void(const ShowFrame&)>* CurrentHook = nullptr;

uint32_t WhiteRunInColumn160(const uint32_t* frame) {
  uint32_t y = 0;
  while (y < FrameHeight && frame[y * FrameWidth + 160] == 0xFFFFFFFFu) ++y;
  return y;
}

void RecordFrame(const ShowFrame& frame) {
  LoggedFrame logged{frame.number, frame.timeMs, frame.scene, frame.hasPosition, frame.order, frame.row,
                     FrameCrc(frame.frameBuffer), WhiteRunInColumn160(frame.frameBuffer), {}};
  logged.randoms.assign(frame.randoms->values, frame.randoms->values + frame.randoms->count);
  CurrentRun->frames.push_back(std::move(logged));
  if (CurrentHook != nullptr && *CurrentHook) (*CurrentHook)(frame);
}

}  // namespace

uint32_t FrameCrc(const uint32_t* frame) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(frame), FrameBytes));
}

const std::vector<std::string>& ShowEntries() {
  static const std::vector<std::string> entries = [] {
    std::vector<std::string> names = {"music/Vesper.xm"};
    for (const PictureEntry& picture : PictureEntries) names.push_back(picture.name);
    for (const SceneEntry& scene : SceneEntries()) {
      names.push_back(Join({"3d/", scene.folder, "/", scene.folder, ".3ds"}));
      for (const char* texture : scene.textureNames) names.push_back(Join({"3d/", scene.folder, "/", texture, ".tga"}));
    }
    for (const char* texture : CemeteryTextures) names.push_back(Join({"3d/cemetery/", texture, ".tga"}));
    return names;
  }();
  return entries;
}

void WriteShowDatafile(const std::string& folder, const std::string& leaveOut) {
  std::filesystem::create_directories(folder + "/music");
  testsupport::WriteFileBytes(folder + "/music/Vesper.xm", TestModule());
  uint32_t seed = 1;
  for (const PictureEntry& picture : PictureEntries) {
    WritePicture(Join({folder, "/", picture.name}), picture.width, picture.height, seed++);
  }
  for (const SceneEntry& scene : SceneEntries()) {
    const std::string base = Join({folder, "/3d/", scene.folder, "/"});
    WriteScene(Join({base, scene.folder, ".3ds"}), scene.cameras, scene.textures);
    for (const char* texture : scene.textureNames) WritePicture(Join({base, texture, ".tga"}), 256, 256, seed++);
  }
  for (const char* texture : CemeteryTextures) {
    WritePicture(Join({folder, "/3d/cemetery/", texture, ".tga"}), 256, 256, seed++);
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
  CurrentRun = &run;
  CurrentHook = &onFrame;
  PrepareVirtualShow(VirtualTimeSettings{60, nullptr, nullptr});
  SetShowFrameObserver(RecordFrame);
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
  SetShowFrameObserver(nullptr);
  // Leaves nothing behind for the next run in this process.
  ForgetVirtualShow();
  CurrentRun = nullptr;
  CurrentHook = nullptr;
  return run;
}

}  // namespace showtest
