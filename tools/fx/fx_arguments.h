#pragma once
// The command line of vesper-fx: an effect name, NAME=VALUE parameters,
// --in / --texture pictures and -o for the output file.
#include <cstdint>
#include <string>
#include <vector>

// Ends the tool with one line on standard error and status 1.
[[noreturn]] void FailUsage(const std::string& message);

struct FxCommand {
  std::string effect;
  std::vector<std::pair<std::string, std::string>> parameters;  // in the order given
  std::string inPicture;   // empty: the built-in test picture
  std::string texture;     // empty: the built-in test texture
  std::string output;
};

// Reads argv (without argv[0]); --help is handled by the caller.
FxCommand ParseFxCommand(const std::vector<std::string>& args);

// An integer in decimal or 0x hex, optionally negative; callers reduce it to
// the argument's type as a call would (keeping its low bits).
int64_t ParseInteger(const std::string& name, const std::string& text);
// count integers separated by commas.
std::vector<int64_t> ParseIntegerList(const std::string& name, const std::string& text, size_t count);
// count decimals separated by commas, each taken as a single.
std::vector<float> ParseFloatList(const std::string& name, const std::string& text, size_t count);
