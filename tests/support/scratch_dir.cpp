/*
 * Gives a test process a temporary working folder and the helpers that read files and run commands
 * in it. EnterScratchDir records the folder's path and moves into it; LeaveScratchDir uses that
 * record to delete it, so relative paths resolve there between the two calls.
 */
#include "support/scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>

namespace testsupport {

namespace {
std::string& ScratchStorage() {
  static std::string dir;
  return dir;
}
}  // namespace

void EnterScratchDir() {
  // mkdtemp replaces the X's in place, so this must be a writable array, not a pointer to a
  // literal.
  char pattern[] = "/tmp/vesper-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("cannot make a scratch folder");
  ScratchStorage() = made;
  std::filesystem::current_path(made);
}

void LeaveScratchDir() {
  std::error_code ignored;
  // Step out before deleting, so the process is not left in a removed directory. Errors are
  // dropped here, and an empty record means there is no folder to delete.
  std::filesystem::current_path("/tmp", ignored);
  if (!ScratchStorage().empty()) std::filesystem::remove_all(ScratchStorage(), ignored);
}

const std::string& ScratchDir() { return ScratchStorage(); }

std::string SourcePath(const std::string& relative) {
  return std::string(VESPER_SOURCE_DIR_FOR_TESTS) + "/" + relative;
}

std::string ToolPath(const std::string& name) {
  return std::string(VESPER_BINARY_DIR_FOR_TESTS) + "/bin/" + name;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    if (output != nullptr) output->append(buffer, got);
  }
  const int status = pclose(pipe);
  // A command ended by a signal reports 128 plus its number, as shells do: signal 9 gives 137. The
  // -1 above means the pipe could not be opened.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CommandRun RunCommandWithErrors(const std::string& command) {
  CommandRun run;
  // The error file has a fixed name and is overwritten by the next call, so calls in one folder
  // must not overlap.
  run.status = RunCommand(command + " 2>command-errors.txt", &run.out);
  const std::vector<uint8_t> err = ReadFileBytes("command-errors.txt");
  run.err.assign(err.begin(), err.end());
  return run;
}

}  // namespace testsupport
