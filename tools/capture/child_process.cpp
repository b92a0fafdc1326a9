/*
 * Runs a program as a child process, with either a pipe or /dev/null as its standard input, and
 * tells how it ended. StartChild fills the ChildProcess; FeedChild then writes to its pipe, and
 * WaitChild closes the pipe and collects the exit status, which DescribeFailure puts into words.
 * StartChild returns 0 or an errno value and leaves *child untouched on failure.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace {
// A bigger pipe lets the show run on while the encoder digests a frame.
constexpr int PipeBytes = 1 << 20;
}  // namespace

int StartChild(const std::vector<std::string>& arguments, bool feed, ChildProcess* child) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int ends[2] = {-1, -1};
  // Close-on-exec keeps the child from inheriting the write end, which would hold its own input
  // open for good. The copy that dup2 puts on standard input does not carry the flag.
  if (feed && pipe2(ends, O_CLOEXEC) != 0) return errno;
  if (feed) fcntl(ends[1], F_SETPIPE_SZ, PipeBytes);  // only a hint; the default works too

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (feed) {
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // In a process group of its own, the child is not hit by Ctrl-C at the terminal and can still
  // finish its work.
  posix_spawnattr_setpgroup(&attributes, 0);
  // We ignore SIGPIPE; the child gets the default back.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's read end closed, writing to a dead child fails instead of filling the pipe
  // and blocking.
  if (feed) close(ends[0]);
  if (error != 0) {
    if (feed) close(ends[1]);
    return error;
  }
  child->pid = pid;
  child->input = feed ? ends[1] : -1;
  return 0;
}

bool FeedChild(ChildProcess* child, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  // write may take just part of the data, so the loop goes on with the rest.
  while (size > 0) {
    if (child->input < 0) return false;
    const ssize_t written = write(child->input, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

int WaitChild(ChildProcess* child) {
  // Closing comes before waiting: a child that reads to the end of its input would otherwise not
  // finish, and both would wait forever.
  if (child->input >= 0) close(child->input);
  child->input = -1;
  int status = 0;
  while (child->pid > 0 && waitpid(child->pid, &status, 0) < 0) {
    if (errno != EINTR) {
      status = W_EXITCODE(127, 0);
      break;
    }
  }
  child->pid = -1;
  return status;
}

// An empty string means success.
std::string DescribeFailure(int waitStatus) {
  if (WIFEXITED(waitStatus)) {
    return WEXITSTATUS(waitStatus) == 0 ? std::string() : "exit status " + std::to_string(WEXITSTATUS(waitStatus));
  }
  if (WIFSIGNALED(waitStatus)) return "killed by signal " + std::to_string(WTERMSIG(waitStatus));
  return "ended abnormally";
}
