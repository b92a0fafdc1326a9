/*
 * Reads a command line into an FxCommand and turns parameter texts into numbers. ParseFxCommand
 * sorts the arguments and keeps parameters as pairs of name and text; the integer and float
 * parsers convert such text separately. Wrong input ends the program in FailUsage, so these
 * functions have no error value and their callers need no check.
 */
#include "fx_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

void FailUsage(const std::string& message) {
  std::fprintf(stderr, "vesper-fx: %s\n", message.c_str());
  std::exit(1);
}

FxCommand ParseFxCommand(const std::vector<std::string>& args) {
  FxCommand command;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    auto value = [&](const char* option) -> std::string {
      if (k + 1 >= args.size()) FailUsage(std::string(option) + " needs a file name");
      // Moves k past the value, so the loop does not see it again. The next argument is taken as
      // it is, even one that begins with a dash.
      return args[++k];
    };
    if (arg == "--in") {
      command.inPicture = value("--in");
    } else if (arg == "--texture") {
      command.texture = value("--texture");
    } else if (arg == "-o") {
      command.output = value("-o");
    } else if (!arg.empty() && arg[0] == '-') {
      // Tested before the = form, so -x=3 is an unknown option and not a parameter.
      FailUsage("unknown option " + arg + " (see vesper-fx --help)");
    } else if (arg.find('=') != std::string::npos) {
      // Splits at the first =, so a=b=c is the name a with the text b=c.
      const size_t at = arg.find('=');
      const std::string name = arg.substr(0, at);
      for (const auto& given : command.parameters) {
        if (given.first == name) FailUsage("parameter " + name + " is given twice");
      }
      command.parameters.emplace_back(name, arg.substr(at + 1));
    } else if (command.effect.empty()) {
      command.effect = arg;
    } else {
      FailUsage("unexpected argument " + arg + " (parameters are NAME=VALUE)");
    }
  }
  if (command.effect.empty()) FailUsage("no effect given (see vesper-fx --help)");
  if (command.output.empty()) FailUsage("no output given: -o OUT.png or -o OUT.raw");
  return command;
}

int64_t ParseInteger(const std::string& name, const std::string& text) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) at = 1;
  int base = 10;
  if (text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    base = 16;
    at += 2;
  }
  // Also catches a lone minus and a bare 0x, which have no digits left.
  if (at >= text.size()) FailUsage(name + "=" + text + " is not an integer");
  uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const char ch = text[at];
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (base == 16 && ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else if (base == 16 && ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else {
      FailUsage(name + "=" + text + " is not an integer (decimal or 0x hex)");
    }
    // Checked before the step: at most 2^40 * 16 + 15 stays far below 2^63, so neither the sum nor
    // the cast overflows.
    if (magnitude > (UINT64_C(1) << 40)) FailUsage(name + "=" + text + " is too large");
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  const int64_t value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

namespace {
std::vector<std::string> SplitCommas(const std::string& name, const std::string& text, size_t count) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // An empty piece counts: 1,,2 gives three parts, and both list parsers reject the middle one.
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != count) {
    FailUsage(name + "=" + text + " needs " + std::to_string(count) + " values separated by commas");
  }
  return parts;
}
}  // namespace

std::vector<int64_t> ParseIntegerList(const std::string& name, const std::string& text, size_t count) {
  std::vector<int64_t> values;
  for (const std::string& part : SplitCommas(name, text, count)) values.push_back(ParseInteger(name, part));
  return values;
}

std::vector<float> ParseFloatList(const std::string& name, const std::string& text, size_t count) {
  std::vector<float> values;
  for (const std::string& part : SplitCommas(name, text, count)) {
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(part.c_str(), &end);
    // strtof stops at the first character it cannot use, so 1.5x fails the end test. An empty part
    // would pass that test and needs its own; 1e99 becomes infinite and is refused.
    if (part.empty() || end != part.c_str() + part.size() || !std::isfinite(value)) {
      FailUsage(name + "=" + text + " needs finite decimals");
    }
    values.push_back(value);
  }
  return values;
}
