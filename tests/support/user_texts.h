#pragma once
// What a user reads when the display or the music fails, or the sound changes mid-show,
// written once for every test that pins it: a word changed here or in the program
// shows as a failing test, not as one copy quietly left behind.
#include <string>

namespace usertext {

// Message boxes of the display: each names the step that failed.
constexpr const char* WindowFailed = "CreateWindowEx FAILED";
constexpr const char* RendererFailed = "DirectDrawCreate FAILED";
constexpr const char* RendererUnanswered = "QueryInterface FAILED";
constexpr const char* FullScreenFailed = "SetCooperativeLevel FAILED";
constexpr const char* NoDepthGranted = "SetDisplayMode FAILED";
constexpr const char* UnknownPixelFormat = "SetDisplayMode FAILED (unknown pixel format)";
constexpr const char* FirstPictureFailed = "CreateSurface FAILED";
constexpr const char* NoSurface = "GetAttachedSurface FAILED";
constexpr const char* LockFailed = "Lock FAILED";
constexpr const char* UnlockFailed = "UnLock FAILED";
constexpr const char* ShowFailed = "Flip FAILED";

// Message boxes of the music.
constexpr const char* NoSoundOutput = "Error in BASS_Init";
constexpr const char* SoundNotStarted = "Error in BASS_Start";
constexpr const char* ModuleNotLoaded = "Error in BASS_StreamCreateFile";
constexpr const char* MusicNotPlayed = "Error in BASS_MusicPlay";

// The datafile's signature is wrong.
constexpr const char* InvalidDatafile = "Invalid Datafile!";

// Lines of the music on standard error.
constexpr const char* NoSoundDevice = "vesper: no sound device found; the show plays without sound\n";
constexpr const char* SoundLost =
    "vesper: the sound output stopped working; the music plays on without sound and goes back to a sound server as "
    "soon as one answers\n";
constexpr const char* SoundCameBack = "vesper: a sound server answers again; the music plays on there\n";

// A message box without a caption as it reads on standard error where no screen shows it.
inline std::string ErrorLine(const char* text) { return std::string("[Error] ") + text + "\n"; }

// text as a regular expression that matches it and nothing else (for death tests).
inline std::string Literal(const std::string& text) {
  std::string pattern;
  for (const char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// A regular expression for standard error holding the message box of text and nothing else.
inline std::string OnlyErrorLine(const char* text) {
  std::string pattern = "^";
  pattern += Literal(ErrorLine(text));
  pattern += "$";
  return pattern;
}

}  // namespace usertext
