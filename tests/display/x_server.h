#pragma once
// A private X server (Xvfb) for one test case: started on a free display number,
// named in DISPLAY while it runs; stopping it puts DISPLAY and WAYLAND_DISPLAY back.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace displaytest {

// Puts DISPLAY and WAYLAND_DISPLAY back as they were when the case ends, so that a
// case which names or hides a screen leaves the next one the same environment.
class DisplayEnvironmentKept {
 public:
  DisplayEnvironmentKept() : x11_(Read("DISPLAY")), wayland_(Read("WAYLAND_DISPLAY")) {}
  ~DisplayEnvironmentKept() {
    Restore("DISPLAY", x11_);
    Restore("WAYLAND_DISPLAY", wayland_);
  }
  DisplayEnvironmentKept(const DisplayEnvironmentKept&) = delete;
  DisplayEnvironmentKept& operator=(const DisplayEnvironmentKept&) = delete;

 private:
  static std::optional<std::string> Read(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> x11_, wayland_;
};

class XServer {
 public:
  // screen: "WIDTHxHEIGHTxDEPTH". running() tells whether the server came up.
  explicit XServer(const char* screen) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(pipeEnds[0]);
      const int devNull = open("/dev/null", O_WRONLY);
      if (devNull >= 0) {
        dup2(devNull, 1);
        dup2(devNull, 2);
      }
      const std::string fd = std::to_string(pipeEnds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[1]);
    if (pid_ < 0) {
      close(pipeEnds[0]);
      return;
    }
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    char c;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeEnds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }

  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool running() const { return !display_.empty(); }

  // Ends the server at once, as a crash or a closed remote display would.
  void Kill() const {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }

 private:
  DisplayEnvironmentKept environment_;  // first made, last undone
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace displaytest
