/*
 * Builds the header line from the shared column names, and writes the clock note and finds it
 * again. Both note functions use the same two constants, so the text written is the text searched
 * for.
 */
#include "app/frame_log_columns.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr const char* ClockNoteStart = "presented_ms 0 is monotonic clock ";
constexpr const char* ClockNoteEnd = " ms";
}  // namespace

std::string FrameLogHeader(bool live) {
  std::string header;
  const int count = live ? FrameLogColumnCount : CaptureLogColumnCount;
  for (int column = 0; column < count; ++column) {
    if (column > 0) header += ',';
    header += FrameLogColumnNames[column];
  }
  return header + '\n';
}

std::string FrameLogClockNote(int64_t startNanos) {
  char number[48];
  // Nanoseconds to milliseconds with three decimals: 12183796520000 gives "12183796.520".
  std::snprintf(number, sizeof number, "%.3f", static_cast<double>(startNanos) / 1e6);
  return std::string(ClockNoteStart) + number + ClockNoteEnd;
}

bool FindFrameLogClockNote(const std::string& text, double* startMs) {
  bool found = false;
  // A later valid note overwrites an earlier one; without any, *startMs is left untouched.
  for (size_t at = text.find(ClockNoteStart); at != std::string::npos; at = text.find(ClockNoteStart, at + 1)) {
    const std::string rest = text.substr(at + std::char_traits<char>::length(ClockNoteStart));
    // strtod would also take leading spaces, a sign or "inf".
    if (rest.empty() || std::isdigit(static_cast<unsigned char>(rest[0])) == 0) continue;
    char* end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    // The 3 is the length of ClockNoteEnd.
    if (end == rest.c_str() || rest.compare(static_cast<size_t>(end - rest.c_str()), 3, ClockNoteEnd) != 0) continue;
    *startMs = value;
    found = true;
  }
  return found;
}
