/*
 * Picks the datafile and, unless it is the working folder's own, makes a private folder and
 * records each temporary path handed out in it. ChooseDatafile has to come before the first
 * TempFilePath, because a name asked for earlier comes back bare and is not recorded. The folder
 * name, the paths and their two flags are shared by normal code and the signal handler. Removal
 * unlinks the recorded paths first and scans the folder only when something else is left in it.
 */
#include "app/run_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/io_error.h"
#include "base/program_end.h"

extern "C" char* program_invocation_short_name;

// The data folder as seen from the bin folder of an installed prefix (set by the build).
#ifndef VESPER_DATA_FROM_BIN
#define VESPER_DATA_FROM_BIN "../share/vesper"
#endif

namespace {
constexpr int MaxTempFiles = 16;

// What the signal path reads is fixed-size static storage: a path is complete before
// the count that makes it visible goes up.
char Folder[PATH_MAX];
char Paths[MaxTempFiles][PATH_MAX];
volatile std::sig_atomic_t PathCount = 0;
volatile std::sig_atomic_t HaveFolder = 0;

char Chosen[PATH_MAX];
char Installed[PATH_MAX];
// Stays true after the folder is removed, so that a later run in the same process does not
// register the clean-up twice.
bool CleanupAtExit = false;

bool IsRegularFile(const char* path) {
  struct stat info{};
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool IsWritableFolder(const char* path) {
  struct stat info{};
  // An unset, empty or relative value fails here, and TempRoot moves on to its next candidate.
  return path != nullptr && path[0] == '/' && stat(path, &info) == 0 && S_ISDIR(info.st_mode) &&
         access(path, W_OK | X_OK) == 0;
}

const char* TempRoot() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsWritableFolder(runtime)) return runtime;
  const char* temp = std::getenv("TMPDIR");
  if (IsWritableFolder(temp)) return temp;
  return "/tmp";
}

void CopyPath(char* target, const char* path) {
  // The terminator needs a byte too, so a path of exactly PATH_MAX characters is already too long.
  if (std::strlen(path) >= PATH_MAX) FailFile(path, "the path is too long");
  std::strcpy(target, path);
}

// A program that handles the signal itself (the capture stops in an orderly way) or
// ignores it keeps doing so; its orderly end removes the folder.
void CatchEndSignal(int signal) {
  struct sigaction current{};
  if (sigaction(signal, nullptr, &current) != 0) return;
  // SA_SIGINFO is tested first: such a handler is kept in sa_sigaction, and sa_handler then says
  // nothing reliable.
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action{};
  action.sa_handler = EndRunOnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void MakeRunFolder() {
  if (HaveFolder) return;
  char folder[PATH_MAX];
  const int length = std::snprintf(folder, sizeof folder, "%s/vesper-XXXXXX", TempRoot());
  if (length < 0 || length >= static_cast<int>(sizeof folder)) FailFile(TempRoot(), "the path is too long");
  // mkdtemp replaces the six X's in place, so folder holds the real name only after this call.
  if (mkdtemp(folder) == nullptr) FailIo("create", folder, " as the show's private folder", errno);
  std::strcpy(Folder, folder);
  PathCount = 0;
  // Goes up last: Folder and the reset count must be ready before the signal path may use them.
  HaveFolder = 1;
  if (!CleanupAtExit) {
    // Registered for both kinds of end; if both run, the second finds HaveFolder at zero and
    // returns.
    AtProgramEnd(RemoveRunFolder);
    std::atexit(RemoveRunFolder);
    CleanupAtExit = true;
  }
  CatchEndSignal(SIGINT);
  CatchEndSignal(SIGTERM);
}

// Files that were not made through TempFilePath (nothing should make any).
void RemoveLeftovers() {
  DIR* folder = opendir(Folder);
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // Flag 0 removes files but not subfolders; one of those makes the final rmdir fail, which
    // RemoveRunFolder then reports.
    unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}
}  // namespace

const char* InstalledDatafile() {
  Installed[0] = '\0';
  char executable[PATH_MAX];
  // readlink writes no terminator, so one byte is held back for it.
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (length <= 0) return Installed;
  executable[length] = '\0';
  char* slash = std::strrchr(executable, '/');
  if (slash == nullptr) return Installed;
  *slash = '\0';
  // With the default setting, /opt/v/bin/show gives /opt/v/bin/../share/vesper/Vesper.dat.
  const int written =
      std::snprintf(Installed, sizeof Installed, "%s/" VESPER_DATA_FROM_BIN "/%s", executable, WorkingDatafile);
  if (written < 0 || written >= static_cast<int>(sizeof Installed) || !IsRegularFile(Installed)) Installed[0] = '\0';
  return Installed;
}

const char* ChooseDatafile(const char* requested) {
  if (requested != nullptr) {
    CopyPath(Chosen, requested);
  } else if (IsRegularFile(WorkingDatafile)) {
    return WorkingDatafile;
  } else if (InstalledDatafile()[0] != '\0') {
    CopyPath(Chosen, Installed);
  } else {
    return WorkingDatafile;
  }
  // Reached only with a requested or installed datafile; both other branches have returned without
  // a folder.
  MakeRunFolder();
  return Chosen;
}

const char* TempFilePath(const char* name) {
  if (!HaveFolder) return name;
  char path[PATH_MAX];
  const int length = std::snprintf(path, sizeof path, "%s/%s", Folder, name);
  if (length < 0 || length >= static_cast<int>(sizeof path)) FailFile(name, "the path is too long");
  // A name asked for again gets its old slot, so the limit of 16 counts distinct names.
  for (int i = 0; i < PathCount; ++i) {
    if (std::strcmp(Paths[i], path) == 0) return Paths[i];
  }
  if (PathCount == MaxTempFiles) FailFile(path, "too many temporary files");
  std::strcpy(Paths[PathCount], path);
  PathCount = PathCount + 1;
  return Paths[PathCount - 1];
}

const char* RunFolder() { return HaveFolder ? Folder : nullptr; }

void RemoveRunFolder() {
  if (!HaveFolder) return;
  for (int i = 0; i < PathCount; ++i) unlink(Paths[i]);
  if (rmdir(Folder) != 0 && (errno == ENOTEMPTY || errno == EEXIST)) {
    RemoveLeftovers();
    rmdir(Folder);
  }
  if (access(Folder, F_OK) == 0) {
    // The run has ended by now; say what is left instead of changing its status.
    std::fprintf(stderr, "%s: could not remove the private folder %s\n", program_invocation_short_name, Folder);
  }
  HaveFolder = 0;
  PathCount = 0;
}

void EndRunOnSignal(int signal) {
  if (HaveFolder) {
    for (int i = 0; i < PathCount; ++i) unlink(Paths[i]);
    rmdir(Folder);
  }
  struct sigaction action{};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  // A signal is normally blocked while its handler runs; without this, raise would leave it
  // pending and _exit would set the status instead, 130 for SIGINT (128 + 2).
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  _exit(128 + signal);
}
