// A PulseAudio server that goes away while the music plays, and comes back: the music
// goes on without sound in real time from what was heard last, says so once, and goes
// back to the server when it answers again, from where it has got to. A private
// server with a null sink, on a socket of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "music/music.h"
#include "music/music_support.h"
#include "support/user_texts.h"

namespace {
using namespace musictest;
using Clock = std::chrono::steady_clock;

class PulseServer {
 public:
  explicit PulseServer(const std::string& folder) : folder_(folder) { Start(); }
  ~PulseServer() { Kill(); }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool Start() {
    unlink((folder_ + "/native").c_str());
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      setenv("HOME", folder_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
      setenv("PULSE_RUNTIME_PATH", folder_.c_str(), 1);
      setenv("PULSE_STATE_PATH", folder_.c_str(), 1);
      setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder_ + "/no-bus").c_str(), 1);
      unsetenv("DISPLAY");
      const std::string socket = "module-native-protocol-unix socket=" + folder_ + "/native auth-anonymous=1";
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
             "module-null-sink sink_name=vesper rate=44100 channels=2", "-L", socket.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      if (access((folder_ + "/native").c_str(), F_OK) == 0) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  bool running() const { return pid_ > 0; }

 private:
  std::string folder_;
  pid_t pid_ = -1;
};

// The server's folder goes at the end of the case, whichever way it ends.
struct FolderRemovedAtEnd {
  std::string path;
  ~FolderRemovedAtEnd() { std::system(("rm -rf '" + path + "'").c_str()); }
};

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

TEST(SoundLoss, TheMusicPlaysOnSilentlyAndGoesBackToTheServerWhenItAnswers) {
  char folder[] = "/tmp/vesper-pulse-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const FolderRemovedAtEnd removed{folder};
  PulseServer server(folder);
  if (!server.running()) GTEST_SKIP() << "no PulseAudio server could be started (package pulseaudio)";
  setenv("PULSE_SERVER", (std::string("unix:") + folder + "/native").c_str(), 1);
  unsetenv("SDL_AUDIODRIVER");
  WriteThreeOrderSong("temp.xm");
  ResetMusic();
  testing::internal::CaptureStderr();
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  ASSERT_STREQ(MusicOutputName(), "pulseaudio");
  MusicPlay(music);
  // A stream new to a server starting up may take a second or more to sound.
  for (int i = 0; i < 500 && MusicHeardMs(music) < 300; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // From here, what is heard should run with the clock: heard minus elapsed stays put.
  const Clock::time_point start = Clock::now();
  const double firstHeard = static_cast<double>(MusicHeardMs(music));
  ASSERT_GE(firstHeard, 0.0);
  double worst = 0, lastHeard = firstHeard;
  int backwards = 0;
  auto follow = [&](double forMs, const char* until) {
    const Clock::time_point from = Clock::now();
    while (Since(from) < forMs) {
      const double heard = static_cast<double>(MusicHeardMs(music));
      MusicPosition(music);
      const double drift = heard - firstHeard - Since(start);
      if (std::abs(drift) > std::abs(worst)) worst = drift;
      if (heard < lastHeard) ++backwards;
      lastHeard = heard;
      if (until != nullptr && std::string(MusicOutputName()) == until) return Since(from);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Since(from);
  };

  server.Kill();
  follow(1200, nullptr);
  EXPECT_STREQ(MusicOutputName(), "silent");
  ASSERT_TRUE(server.Start());
  const double cameBackAfter = follow(3000, "pulseaudio");
  EXPECT_STREQ(MusicOutputName(), "pulseaudio");
  EXPECT_LT(cameBackAfter, 2500.0) << "the server answered again; the music went back to it this late";
  follow(800, nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  MusicStop(music);

  EXPECT_LT(std::abs(worst), 300.0) << "what was heard fell behind or ran ahead of the clock by this much (ms)";
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(MusicOutputChangesSoFar().lost, 1u);
  EXPECT_EQ(MusicOutputChangesSoFar().cameBack, 1u);
  EXPECT_EQ(said, std::string(usertext::SoundLost) + usertext::SoundCameBack);
  unsetenv("PULSE_SERVER");
}

// exit() (a library's own end, Xlib's on a lost display among them) while a sound
// thread plays: the thread is stopped first, so no destructor finds it still running.
TEST(SoundLoss, AnExitWhileTheSoundThreadPlaysEndsWithItsStatus) {
  WriteThreeOrderSong("temp.xm");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        ResetMusic();
        const uint32_t music = MusicOpen("temp.xm", nullptr);
        MusicPlay(music);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::exit(3);
      },
      testing::ExitedWithCode(3), "");
}

}  // namespace
