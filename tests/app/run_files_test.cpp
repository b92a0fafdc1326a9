/*
 * Checks where a run keeps its temporary files and that nothing of them stays behind.
 * ChooseDatafile picks the datafile and settles whether the run gets a private folder; RunFolder
 * and TempFilePath then answer from that choice until RemoveRunFolder undoes it. The choice and
 * the environment variables belong to the whole process, so the fixture resets both around each
 * case. The ends of a run are played in child processes, while the parent looks at the folder they
 * leave.
 */
#include "app/run_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/io_error.h"
#include "base/program_end.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A fresh, empty folder below the scratch folder for the private folders of one case.
std::string FreshRoot(const std::string& name) {
  const std::string root = testsupport::ScratchDir() + "/" + name;
  fs::remove_all(root);
  fs::create_directories(root);
  return root;
}

// The order matters: is_empty throws for a path that does not exist, so a missing folder has to
// fail the first test and give false.
bool IsEmptyFolder(const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }

class RunFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
  }
  void TearDown() override {
    // Runs also when a fatal assertion left the case early, so a folder never carries over into
    // the next choice.
    RemoveRunFolder();
    fs::remove("Vesper.dat");
  }
};

TEST_F(RunFilesTest, TheWorkingFoldersDatafileKeepsEverythingInTheWorkingFolder) {
  const std::string runtime = FreshRoot("runtime");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  testsupport::WriteFileBytes("Vesper.dat", {1, 2, 3});
  EXPECT_STREQ(ChooseDatafile(nullptr), "Vesper.dat");
  EXPECT_EQ(RunFolder(), nullptr);
  EXPECT_STREQ(TempFilePath("temp.tga"), "temp.tga");
  EXPECT_TRUE(IsEmptyFolder(runtime));
}

TEST_F(RunFilesTest, WithoutAnyDatafileTheWorkingFoldersNameIsKept) {
  // The test programs are not installed, so there is no installed datafile either.
  EXPECT_STREQ(InstalledDatafile(), "");
  EXPECT_STREQ(ChooseDatafile(nullptr), "Vesper.dat");
  EXPECT_EQ(RunFolder(), nullptr);
}

TEST_F(RunFilesTest, ANamedDatafileGetsAPrivateFolderThatGoesAgain) {
  const std::string runtime = FreshRoot("runtime");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // This file alone would keep the run in the working folder, so the case shows that a named
  // datafile goes first. The named one is never created: the choice takes the name as it is.
  testsupport::WriteFileBytes("Vesper.dat", {1, 2, 3});
  EXPECT_STREQ(ChooseDatafile("elsewhere/show.dat"), "elsewhere/show.dat");
  ASSERT_NE(RunFolder(), nullptr);
  // A copy, because the path is still needed after RemoveRunFolder, when RunFolder gives null.
  const std::string folder = RunFolder();
  EXPECT_EQ(folder.rfind(runtime + "/vesper-", 0), 0u) << folder;
  struct stat info{};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);  // nobody else reads or swaps the show's files

  const char* tga = TempFilePath("temp.tga");
  EXPECT_EQ(std::string(tga), folder + "/temp.tga");
  // Compares the pointers and not the text: asking for temp.tga twice must give the same address.
  EXPECT_EQ(TempFilePath("temp.tga"), tga);  // one stable path per name
  EXPECT_EQ(std::string(TempFilePath("temp.dat")), folder + "/temp.dat");
  testsupport::WriteFileBytes(tga, {1});
  testsupport::WriteFileBytes(TempFilePath("temp.dat"), {2});

  // A second choice in the same run keeps the folder.
  ChooseDatafile("other.dat");
  EXPECT_EQ(std::string(RunFolder()), folder);

  RemoveRunFolder();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(RunFolder(), nullptr);
  EXPECT_STREQ(TempFilePath("temp.tga"), "temp.tga");
  EXPECT_TRUE(IsEmptyFolder(runtime));
  RemoveRunFolder();  // again: nothing to do
}

TEST_F(RunFilesTest, ThePrivateFolderGoesWhereTheEnvironmentSays) {
  const std::string runtime = FreshRoot("runtime");
  const std::string temp = FreshRoot("temp");
  const std::string missing = runtime + "/missing";
  struct Case {
    const char* runtimeDir;  // null: unset
    const char* tempDir;
    std::string expectedRoot;
  };
  // The runtime folder goes before TMPDIR, and /tmp comes last. In the fourth case the runtime
  // folder does not exist and TMPDIR is unset, which leaves /tmp.
  const Case cases[] = {
      {runtime.c_str(), temp.c_str(), runtime},
      {nullptr, temp.c_str(), temp},
      {"relative/runtime", temp.c_str(), temp},  // only an absolute folder counts
      {missing.c_str(), nullptr, "/tmp"},
  };
  for (const Case& c : cases) {
    if (c.runtimeDir != nullptr) {
      setenv("XDG_RUNTIME_DIR", c.runtimeDir, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    if (c.tempDir != nullptr) {
      setenv("TMPDIR", c.tempDir, 1);
    } else {
      unsetenv("TMPDIR");
    }
    ChooseDatafile("show.dat");
    ASSERT_NE(RunFolder(), nullptr);
    EXPECT_EQ(fs::path(RunFolder()).parent_path().string(), c.expectedRoot);
    // Needed in each round: a further choice keeps an existing folder, so the second case would
    // otherwise still find the first one's root.
    RemoveRunFolder();
  }
}

// Every end of a run removes the private folder with what is in it.
void StartRunWithTempFiles() {
  ChooseDatafile("show.dat");
  testsupport::WriteFileBytes(TempFilePath("temp.dat"), {1, 2, 3});
  testsupport::WriteFileBytes(TempFilePath("temp.tga"), {4});
}

TEST_F(RunFilesTest, EveryEndRemovesThePrivateFolder) {
  // Death tests run again in a scratch folder of their own: the child takes the parent's folder.
  const char* inherited = std::getenv("VESPER_TEST_ENDS_ROOT");
  const std::string runtime = inherited != nullptr ? inherited : FreshRoot("ends");
  // Hands the root to the child, which starts this case from the top; with a root of its own, the
  // parent would be checking a folder the child never used.
  setenv("VESPER_TEST_ENDS_ROOT", runtime.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EXIT({ StartRunWithTempFiles(); EndProgram(0); }, testing::ExitedWithCode(0), "");
  EXPECT_TRUE(IsEmptyFolder(runtime));
  EXPECT_EXIT({ StartRunWithTempFiles(); FailIo("read", "temp.tga", nullptr, EIO); }, testing::ExitedWithCode(2),
              "cannot read");
  EXPECT_TRUE(IsEmptyFolder(runtime));
  // Leaves without EndProgram, so the removal has to hang on the ordinary exit of the process too.
  EXPECT_EXIT({ StartRunWithTempFiles(); std::exit(0); }, testing::ExitedWithCode(0), "");
  EXPECT_TRUE(IsEmptyFolder(runtime));
  for (const int signal : {SIGINT, SIGTERM}) {
    // KilledBySignal wants the child to die of the signal itself; cleaning up and then exiting
    // with a status would fail here.
    EXPECT_EXIT({ StartRunWithTempFiles(); raise(signal); }, testing::KilledBySignal(signal), "");
    EXPECT_TRUE(IsEmptyFolder(runtime)) << "signal " << signal;
  }
  unsetenv("VESPER_TEST_ENDS_ROOT");
}

void OwnHandler(int) {}

TEST_F(RunFilesTest, AProgramsOwnSignalHandlingIsLeftAlone) {
  const std::string runtime = FreshRoot("runtime");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  struct sigaction own{};
  own.sa_handler = OwnHandler;
  sigemptyset(&own.sa_mask);
  struct sigaction before{};
  sigaction(SIGTERM, &own, &before);
  ChooseDatafile("show.dat");
  struct sigaction after{};
  sigaction(SIGTERM, nullptr, &after);
  // EXPECT and not ASSERT, so that a failure still reaches the line that puts the former handler
  // back for the cases after this one.
  EXPECT_EQ(after.sa_handler, &OwnHandler);
  sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
