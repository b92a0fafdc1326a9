#pragma once
// Every test process runs in a fresh empty folder of its own, because the
// program works with fixed file names ("temp.dat", "debug.txt") in the
// working directory and CTest runs test cases in parallel.
#include <string>
#include <vector>
#include <cstdint>

namespace testsupport {

// The folder the test process started in after the switch (its scratch folder).
const std::string& ScratchDir();

// A path below the source tree (fixtures) and to a built tool in build/bin.
std::string SourcePath(const std::string& relative);
std::string ToolPath(const std::string& name);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

// Runs a shell command, returns its exit status and fills its standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);

// A command's exit status, standard output and standard error (kept in a file of the
// scratch folder while it runs).
struct CommandRun {
  int status;
  std::string out, err;
};
CommandRun RunCommandWithErrors(const std::string& command);

}  // namespace testsupport
