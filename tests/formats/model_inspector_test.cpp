// vesper-3ds, the inspector: the reader's result and what it read, as text
// or as one JSON object.
#include <gtest/gtest.h>

#include <string>

#include "formats/model.h"
#include "formats/model_build.h"
#include "formats/model_writer.h"
#include "model_fixtures.h"
#include "support/scratch_dir.h"

namespace {

using testsupport::RunCommand;
using testsupport::ToolPath;

// The tool runs as a process of its own and sees nothing but the file, so the model can be
// released as soon as sample.3ds is written.
class Inspector : public ::testing::Test {
 protected:
  void SetUp() override {
    Model* sample = modeltest::MakeSampleModel();
    WriteModelFile(*sample, "sample.3ds");
    ReleaseModel(sample);
  }
  // Runs the inspector; returns its exit status and fills its output.
  int Inspect(const std::string& arguments, std::string& output) {
    // The arguments reach the shell unquoted, which lets a test add a redirection such as 2>&1.
    return RunCommand(ToolPath("vesper-3ds") + " " + arguments, &output);
  }
};

TEST_F(Inspector, TextListsObjectsCamerasMaterialsAndTracks) {
  std::string out;
  ASSERT_EQ(Inspect("sample.3ds", out), 0) << out;
  // Each entry is searched for on its own, so order and further lines do not matter. Entries
  // without a newline match the start of a line; the last one, beginning with "keys", matches the
  // end of the camera's.
  const char* lines[] = {
      "result: true\n",
      "frames: 0 .. 100 (100)\n",
      "objects: 2\n",
      "  0 \"Cube\" vertices 8 faces 12 track 0 materials \"Brick\" \"Glass\"\n",
      "  1 \"Floor\" vertices 4 faces 2 track 1 materials \"Brick\"\n",
      "  0 \"Camera01\" position (0, 10, -50) target (1, 2, 3) lens 35 position track 2 target track 3\n",
      "  0 \"Brick\" texture \"brick.tga\"\n",
      "  1 \"Glass\" texture \"\"\n",
      "  0 \"Cube\" kind object node 0 parent none pivot (0.5, 1.5, 2.5) keys position 2 rotation 2 scale 1 morph 1 "
      "fov 0 roll 0\n",
      "  1 \"Floor\" kind object node 1 parent 0 ",
      "  3 \"Camera01\" kind camera target node 3 parent none ",
      "keys position 2 rotation 0 scale 0 morph 0 fov 2 roll 1\n",
  };
  for (const char* line : lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
  // A good file has no error line at all, whereas the JSON form has the member with null.
  EXPECT_EQ(out.find("error:"), std::string::npos);
}

TEST_F(Inspector, JsonGivesTheSameAsOneObject) {
  ASSERT_EQ(RunCommand(ToolPath("vesper-3ds") + " sample.3ds --json > sample.json"), 0);
  // Python reads the JSON back and prints the fields asked for.
  std::string out;
  // Comparing parsed values leaves spacing and member order free. The shell's single quotes keep
  // the double quotes of the Python code intact.
  ASSERT_EQ(RunCommand("python3 -c 'import json; d = json.load(open(\"sample.json\")); "
                       "o = d[\"objects\"][0]; c = d[\"cameras\"][0]; t = d[\"tracks\"][2]; "
                       "print(d[\"result\"], d[\"error\"], d[\"frames\"][\"count\"], o[\"name\"], o[\"vertices\"], "
                       "o[\"faces\"], o[\"materials\"], o[\"track\"], c[\"position\"], c[\"lens\"], c[\"positionTrack\"], "
                       "c[\"targetTrack\"], d[\"materials\"][0][\"texture\"], t[\"kind\"], t[\"node\"], t[\"parent\"], "
                       "t[\"keys\"][\"fov\"], d[\"tracks\"][1][\"parent\"], len(d[\"lights\"]))'",
                       &out),
            0)
      << out;
  // Python prints null as None: the first is the absent error, the second the camera's absent
  // parent. The final 2 0 1 are the camera's fov keys, the floor's parent node and the number of
  // lights.
  EXPECT_EQ(out,
            "True None 100 Cube 8 12 ['Brick', 'Glass'] 0 [0, 10, -50] 35 2 3 brick.tga camera 2 None 2 0 1\n");
}

TEST_F(Inspector, RejectedFilesShowTheErrorAndExitWith1) {
  // An editor chunk without the main chunk around it, which the reader refuses with code 5.
  modeltest::Bytes notMain = modeltest::Chunk(0x3D3D, {modeltest::Chunk(0x0002, {modeltest::Dword(3)})});
  testsupport::WriteFileBytes("editor.3ds", notMain);
  std::string out;
  EXPECT_EQ(Inspect("editor.3ds", out), 1);
  EXPECT_NE(out.find("result: false\nerror: 5 Not a 3DS file or corrupted file!\n"), std::string::npos) << out;
  // The listing goes on after the error, since a refused file still yields a model with counts of
  // 0.
  EXPECT_NE(out.find("objects: 0\n"), std::string::npos) << out;
}

// A file that cannot be opened is a failed file step, not a refused file.
TEST_F(Inspector, AFileThatCannotBeOpenedShowsTheErrorAndExitsWith2) {
  std::string out;
  EXPECT_EQ(Inspect("missing.3ds --json", out), 2);
  // The whole output is compared: with no model to describe, the object ends after the error.
  EXPECT_EQ(out, "{\"file\":\"missing.3ds\",\"result\":false,\"error\":{\"code\":2,\"text\":\"Can't open .3DS file!\"}}\n");
}

TEST_F(Inspector, JsonStaysValidWhateverBytesANameHolds) {
  Model* model = NewModel();
  // A quote, a backslash and a tab need escaping in JSON, and the byte E9 on its own is not valid
  // UTF-8.
  AddModelMaterial(model, "say \"hi\"\\\t\xE9");
  WriteModelFile(*model, "odd.3ds");
  ReleaseModel(model);
  ASSERT_EQ(RunCommand(ToolPath("vesper-3ds") + " odd.3ds --json > odd.json"), 0);
  std::string out;
  ASSERT_EQ(RunCommand("python3 -c 'import json; print(ascii(json.load(open(\"odd.json\"))[\"materials\"][0][\"name\"]))'",
                       &out),
            0);
  // ascii() doubles the backslash and writes the tab as \t and the last character as \xe9, so the
  // byte E9 came back as the character with that number.
  EXPECT_EQ(out, "'say \"hi\"\\\\\\t\\xe9'\n");
}

TEST_F(Inspector, WrongArgumentsGiveUsage) {
  std::string out;
  // No file is named; the redirection brings the usage text into out even if it goes to standard
  // error.
  EXPECT_EQ(Inspect("2>&1", out), 1);
  EXPECT_NE(out.find("usage: vesper-3ds FILE.3ds [--json]"), std::string::npos);
  out.clear();
  // A second file name is refused as well, not ignored.
  EXPECT_EQ(Inspect("a.3ds b.3ds 2>&1", out), 1);
}

}  // namespace
