// Independent 3DS readers agree with ours: files from our writer load in
// lib3ds (3dsdump) and assimp with the same counts, and files written by
// other programs load in our reader with the counts lib3ds finds in them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/model.h"
#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "model_fixtures.h"
#include "support/scratch_dir.h"

namespace {

using testsupport::RunCommand;

// Vertex and face count by object name.
using MeshCounts = std::map<std::string, std::pair<int, int>>;

struct Lib3dsNode {
  std::string name;
  std::string kind;  // "Object", "Camera", "Target", "Light", ...
  int depth;         // 0 for a node without a parent
  std::string parentName;
};

struct Lib3dsDump {
  MeshCounts meshes;
  std::vector<std::string> cameras;
  std::vector<Lib3dsNode> nodes;
};

bool HaveProgram(const char* name) {
  return RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

// Runs 3dsdump -t -c -n and picks out the mesh counts, the camera names and the node tree.
Lib3dsDump RunLib3ds(const std::string& file) {
  Lib3dsDump dump;
  std::string output;
  EXPECT_EQ(RunCommand("3dsdump -t -c -n '" + file + "'", &output), 0) << output;
  std::istringstream lines(output);
  std::string line, section;
  std::vector<std::string> parents;
  while (std::getline(lines, line)) {
    if (line.rfind("Dumping ", 0) == 0) {
      section = line;
      continue;
    }
    if (section == "Dumping meshes:" && line.find(" vertices=") != std::string::npos) {
      std::istringstream words(line);
      std::string name, vertices, faces;
      words >> name >> vertices >> faces;
      dump.meshes[name] = {std::stoi(vertices.substr(9)), std::stoi(faces.substr(6))};
    } else if (section == "Dumping cameras:" && line.rfind("  name:", 0) == 0) {
      std::istringstream words(line.substr(7));
      std::string name;
      words >> name;
      dump.cameras.push_back(name);
    } else if (section == "Dumping node hierarchy:" && line.size() > 2 && line.back() == ')') {
      size_t indent = line.find_first_not_of(' ');
      Lib3dsNode node;
      node.depth = static_cast<int>(indent / 2) - 1;
      node.name = line.substr(indent, line.find(' ', indent) - indent);
      node.kind = line.substr(line.rfind('(') + 1, line.size() - line.rfind('(') - 2);
      parents.resize(node.depth);
      node.parentName = node.depth > 0 ? parents[node.depth - 1] : "";
      parents.push_back(node.name);
      dump.nodes.push_back(node);
    }
  }
  return dump;
}

struct AssimpInfo {
  int meshes = -1, faces = -1, cameras = -1;
};

AssimpInfo RunAssimp(const std::string& file) {
  AssimpInfo info;
  std::string output;
  EXPECT_EQ(RunCommand("assimp info '" + file + "' 2>&1", &output), 0) << output;
  std::istringstream lines(output);
  std::string line;
  // The summary lines, "Faces:   14"; the later listings under "Meshes:" hold no number.
  auto value = [&line](const char* label, int& into) {
    if (line.rfind(label, 0) != 0 || into >= 0) return;
    std::istringstream rest(line.substr(std::string(label).size()));
    int number;
    if (rest >> number) into = number;
  };
  while (std::getline(lines, line)) {
    value("Meshes:", info.meshes);
    value("Faces:", info.faces);
    value("Cameras:", info.cameras);
  }
  return info;
}

MeshCounts OurCounts(const Model& model) {
  MeshCounts counts;
  for (uint16_t i = 0; i < model.objectCount; ++i) {
    counts[model.objects[i]->name] = {model.objects[i]->vertexCount, model.objects[i]->faceCount};
  }
  return counts;
}

class OtherReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeModelError();
    if (!HaveProgram("3dsdump")) FAIL() << "3dsdump is missing (Debian package lib3ds-dev)";
    if (!HaveProgram("assimp")) FAIL() << "assimp is missing (Debian package assimp-utils)";
    sample = modeltest::MakeSampleModel();
    WriteModelFile(*sample, "sample.3ds");
  }
  void TearDown() override {
    ReleaseModel(sample);
    TakeModelError();
  }
  Model* sample = nullptr;
};

const char* Lib3dsKind(uint8_t kind) {
  switch (kind) {
    case TrackKindObject: return "Object";
    case TrackKindCamera: return "Camera";
    case TrackKindCameraTarget: return "Target";
    case TrackKindSpotlight: return "Light";  // the chunk lib3ds takes for an omnilight node
    default: return "?";
  }
}

TEST_F(OtherReaders, Lib3dsReadsOurMeshesCamerasAndNodes) {
  Lib3dsDump dump = RunLib3ds("sample.3ds");
  EXPECT_EQ(dump.meshes, OurCounts(*sample));
  ASSERT_EQ(dump.cameras.size(), sample->cameraCount);
  for (uint16_t i = 0; i < sample->cameraCount; ++i) EXPECT_EQ(dump.cameras[i], sample->cameras[i]->name);

  // Every node of ours, with its kind and its parent; lib3ds lists them in its own order.
  std::set<std::string> theirs, ours;
  for (const Lib3dsNode& node : dump.nodes) theirs.insert(node.name + "/" + node.kind + "/" + node.parentName);
  for (uint16_t i = 0; i < sample->trackCount; ++i) {
    const ModelTrack& track = *sample->tracks[i];
    std::string parent;
    for (uint16_t j = 0; j < sample->trackCount; ++j) {
      if (track.parent != ModelNoParent && sample->tracks[j]->nodeNumber == track.parent) parent = sample->tracks[j]->name;
    }
    ours.insert(std::string(track.name) + "/" + Lib3dsKind(track.kind) + "/" + parent);
  }
  EXPECT_EQ(dump.nodes.size(), sample->trackCount);
  EXPECT_EQ(theirs, ours);
}

TEST_F(OtherReaders, AssimpReadsOurMeshesFacesAndCameras) {
  AssimpInfo info = RunAssimp("sample.3ds");
  // assimp splits an object into one mesh per material.
  int meshes = 0, faces = 0;
  for (uint16_t i = 0; i < sample->objectCount; ++i) {
    const ModelObject& object = *sample->objects[i];
    std::set<std::string> materials;
    for (uint16_t f = 0; f < object.faceCount; ++f) materials.insert(object.faces[f].materialName);
    meshes += static_cast<int>(materials.size());
    faces += object.faceCount;
  }
  EXPECT_EQ(info.meshes, meshes);
  EXPECT_EQ(info.faces, faces);
  EXPECT_EQ(info.cameras, sample->cameraCount);
}

// Loads a file made by another program and compares the mesh counts with lib3ds's.
void ExpectSameCountsAsLib3ds(const std::string& file, int expectedObjects) {
  Model* model = nullptr;
  ASSERT_TRUE(LoadModel(model, file.c_str())) << ModelErrorText(TakeModelError());
  EXPECT_EQ(model->objectCount, expectedObjects);
  EXPECT_EQ(OurCounts(*model), RunLib3ds(file).meshes);
  int faces = 0;
  for (uint16_t i = 0; i < model->objectCount; ++i) faces += model->objects[i]->faceCount;
  AssimpInfo info = RunAssimp(file);
  EXPECT_EQ(info.faces, faces);
  EXPECT_TRUE(FreeModel(model));
}

TEST_F(OtherReaders, RealFileFromIrrlichtLoads) {
  const std::string packaged = "/usr/share/doc/libirrlicht-dev/media/room.3ds.gz";
  if (!testsupport::FileExists(packaged)) FAIL() << packaged << " is missing (Debian package libirrlicht-doc)";
  ASSERT_EQ(RunCommand("gzip -dc '" + packaged + "' > room.3ds"), 0);
  ExpectSameCountsAsLib3ds("room.3ds", 4);
}

TEST_F(OtherReaders, FileRewrittenByLib3dsLoadsWithTheSameScene) {
  // lib3ds writes its own chunk layout (and more chunks than we do).
  ASSERT_EQ(RunCommand("3dsdump -w rewritten.3ds sample.3ds >/dev/null"), 0);
  Model* model = nullptr;
  ASSERT_TRUE(LoadModel(model, "rewritten.3ds")) << ModelErrorText(TakeModelError());
  EXPECT_EQ(OurCounts(*model), OurCounts(*sample));
  EXPECT_EQ(OurCounts(*model), RunLib3ds("rewritten.3ds").meshes);
  ASSERT_EQ(model->cameraCount, 1);
  EXPECT_EQ(model->cameras[0]->lens, sample->cameras[0]->lens);
  EXPECT_EQ(model->trackCount, sample->trackCount);
  EXPECT_EQ(model->materialCount, sample->materialCount);
  EXPECT_NE(model->cameras[0]->positionTrack, ModelNoTrack);
  EXPECT_NE(model->cameras[0]->targetTrack, ModelNoTrack);
  EXPECT_TRUE(FreeModel(model));
}

}  // namespace
