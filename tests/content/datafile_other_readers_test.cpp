// Other programs agree with our readers about the build's default datafile:
// unzip checks the unscrambled archive and finds every entry the show loads and
// nothing else; ImageMagick opens every picture at the size LoadTga reads; lib3ds
// (3dsdump) and assimp load every scene with our reader's objects, faces and cameras.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "archive/datafile.h"
#include "content_entries.h"
#include "content_support.h"
#include "formats/model.h"
#include "formats/tga_reader.h"

namespace {
using namespace contenttest;
using testsupport::RunCommand;

// The suite setup leaves two forms of one datafile in the working folder: temp.dat, the
// unscrambled archive that unzip reads, and the folder unpacked, whose files go both to the
// outside programs and to our own readers. The cases take their lists from PictureRules and
// SceneRules, run a command, parse the text it prints and compare the result with those lists or
// with what LoadTga and LoadModel give. RunLib3ds and RunAssimp do the parsing for the scenes, so
// they depend on the wording of each tool's output. The cases only read what the setup made and
// need no order among themselves.
class DatafileOtherReaders : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Copies of their own: the cases of other suites may run in the same folder.
    std::filesystem::copy_file(BuildPath("Vesper.dat"), "readers.dat", std::filesystem::copy_options::overwrite_existing);
    UnpackDatafile("readers.dat", "temp.dat", nullptr);
    std::string output;
    // Only the exit status is kept here; SetUp asserts it before each case, so a failed extraction
    // is reported as such and not as a row of missing files.
    extracted = RunCommand(ToolCommand("vesper-pack", "--extract readers.dat unpacked"), &output) == 0;
  }
  void SetUp() override {
    ASSERT_TRUE(extracted) << "vesper-pack --extract failed on the build's Vesper.dat";
    TakeModelError();
  }
  static bool extracted;
};
bool DatafileOtherReaders::extracted = false;

// The scenes' textures need no loop of their own, since PictureRules already includes them.
std::set<std::string> ExpectedEntries() {
  std::set<std::string> entries = {"music/Vesper.xm"};
  for (const PictureRule& rule : PictureRules()) entries.insert(rule.entry);
  for (const SceneRule& rule : SceneRules()) entries.insert(rule.entry);
  return entries;
}

TEST_F(DatafileOtherReaders, UnzipChecksTheArchiveAndFindsEveryEntryAndNoOther) {
  std::string output;
  ASSERT_EQ(RunCommand("unzip -t temp.dat", &output), 0) << output;
  EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
  std::string names;
  // -Z1 prints bare names, one a line. Directory entries would be listed too and fail the
  // comparison, while the order in the archive does not matter.
  ASSERT_EQ(RunCommand("unzip -Z1 temp.dat", &names), 0) << names;
  std::set<std::string> listed;
  std::istringstream lines(names);
  for (std::string line; std::getline(lines, line);) listed.insert(line);
  EXPECT_EQ(listed, ExpectedEntries());
}

TEST_F(DatafileOtherReaders, ImageMagickOpensEveryPictureAtTheSizeWeRead) {
  std::string files;
  // One command takes all the pictures and prints a line for each in argument order, so the loop
  // below must walk the rules in this same order.
  for (const PictureRule& rule : PictureRules()) files.append(" ").append(Quoted(std::string("unpacked/").append(rule.entry)));
  std::string output;
  ASSERT_EQ(RunCommand(std::string("identify -format '%m %w %h %z %[channels]\\n'").append(files).append(" 2>&1"), &output), 0) << output;
  std::istringstream lines(output);
  for (const PictureRule& rule : PictureRules()) {
    SCOPED_TRACE(rule.entry);
    std::string format, channels;
    int width = 0, height = 0, depth = 0;
    ASSERT_TRUE(lines >> format >> width >> height >> depth >> channels) << output;
    Picture picture = LoadTga(std::string("unpacked/").append(rule.entry).c_str());
    EXPECT_EQ(format, "TGA");
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(channels.rfind("srgb", 0), 0u) << channels;  // three colour channels, no alpha
    EXPECT_EQ(width, picture.width);
    EXPECT_EQ(height, picture.height);
    FreePicture(&picture);
  }
}

// Vertex and face count by object name.
using MeshCounts = std::map<std::string, std::pair<int, int>>;

struct Lib3dsDump {
  MeshCounts meshes;
  std::vector<std::string> cameras;
};

// Returns whatever was parsed even when the command fails, because ASSERT macros cannot be used in
// a function that returns a value.
Lib3dsDump RunLib3ds(const std::string& file) {
  Lib3dsDump dump;
  std::string output;
  EXPECT_EQ(RunCommand(std::string("3dsdump -t -c ").append(Quoted(file)), &output), 0) << output;
  std::istringstream lines(output);
  std::string line, section;
  while (std::getline(lines, line)) {
    // The last heading seen decides how the lines after it are read.
    if (line.rfind("Dumping ", 0) == 0) {
      section = line;
    } else if (section == "Dumping meshes:" && line.find(" vertices=") != std::string::npos) {
      std::istringstream words(line);
      std::string name, vertices, faces;
      words >> name >> vertices >> faces;
      // Skips the 9 characters of "vertices=" and the 6 of "faces=", so "vertices=8" gives 8. The
      // name must be a single word, or these would not be the counts.
      dump.meshes[name] = {std::stoi(vertices.substr(9)), std::stoi(faces.substr(6))};
    } else if (section == "Dumping cameras:" && line.rfind("  name:", 0) == 0) {
      std::istringstream words(line.substr(7));
      std::string name;
      words >> name;
      dump.cameras.push_back(name);
    }
  }
  return dump;
}

struct AssimpInfo {
  // -1 means not found yet; no real count equals it, so a summary line that never appears fails
  // the comparison.
  int nodes = -1, faces = -1, cameras = -1;
};

AssimpInfo RunAssimp(const std::string& file) {
  AssimpInfo info;
  std::string output;
  EXPECT_EQ(RunCommand(std::string("assimp info ").append(Quoted(file)).append(" 2>&1"), &output), 0) << output;
  std::istringstream lines(output);
  std::string line;
  // The summary lines, "Faces:   14"; the later listings under "Meshes:" hold no number.
  auto value = [&line](const char* label, int& into) {
    // The label must start the line, and the first number found for it stays.
    if (line.rfind(label, 0) != 0 || into >= 0) return;
    std::istringstream rest(line.substr(std::string(label).size()));
    int number;
    if (rest >> number) into = number;
  };
  while (std::getline(lines, line)) {
    value("Nodes:", info.nodes);
    value("Faces:", info.faces);
    value("Cameras:", info.cameras);
  }
  return info;
}

TEST_F(DatafileOtherReaders, Lib3dsAndAssimpLoadEverySceneWithOurCounts) {
  for (const SceneRule& rule : SceneRules()) {
    SCOPED_TRACE(rule.entry);
    const std::string file = std::string("unpacked/").append(rule.entry);
    Model* model = nullptr;
    ASSERT_TRUE(LoadModel(model, file.c_str())) << ModelErrorText(TakeModelError());
    MeshCounts ours;
    int faces = 0;
    for (uint16_t i = 0; i < model->objectCount; ++i) {
      // Objects are matched by name, not by position; the face total is summed separately for
      // assimp, which reports only a total.
      ours[model->objects[i]->name] = {model->objects[i]->vertexCount, model->objects[i]->faceCount};
      faces += model->objects[i]->faceCount;
    }
    std::vector<std::string> cameras;
    for (uint16_t i = 0; i < model->cameraCount; ++i) cameras.push_back(model->cameras[i]->name);

    const Lib3dsDump lib3ds = RunLib3ds(file);
    EXPECT_EQ(lib3ds.meshes, ours);
    // lib3ds keeps its cameras sorted by name.
    std::vector<std::string> theirs = lib3ds.cameras;
    std::sort(theirs.begin(), theirs.end());
    std::sort(cameras.begin(), cameras.end());
    EXPECT_EQ(theirs, cameras);
    const AssimpInfo assimp = RunAssimp(file);
    EXPECT_EQ(assimp.faces, faces);
    EXPECT_EQ(assimp.cameras, model->cameraCount);
    // One node for each object and each camera under assimp's root.
    EXPECT_EQ(assimp.nodes, model->objectCount + model->cameraCount + 1);
    FreeModel(model);
  }
}

}  // namespace
