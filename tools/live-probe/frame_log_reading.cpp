/*
 * Turns a comma-separated frame log into LoggedFrames. ReadFrameLog loads the whole file and hands
 * it to ReadFrameLogText, which maps the header's names to places and then reads each line's
 * fields through that map. Frames are appended to what the vector already holds, and a log with
 * only a header succeeds and adds none.
 */
#include "frame_log_reading.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "app/frame_log_columns.h"

namespace {
std::vector<std::string> SplitFields(const std::string& line) {
  // Starts with one field, so an empty line gives one empty field and a trailing comma adds
  // another.
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}
}  // namespace

bool ReadFrameLogText(const std::string& text, std::vector<LoggedFrame>* frames) {
  size_t at = 0;
  const auto nextLine = [&](std::string* line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    *line = text.substr(at, end - at);
    // Steps past the newline; after a last line without one, this lies beyond the text and the
    // next call returns false.
    at = end + 1;
    return true;
  };
  std::string line;
  if (!nextLine(&line)) return false;
  // Where each column stands in this log; -1: not in it.
  int place[FrameLogColumnCount];
  std::fill(std::begin(place), std::end(place), -1);
  const std::vector<std::string> names = SplitFields(line);
  for (size_t i = 0; i < names.size(); ++i) {
    for (int column = 0; column < FrameLogColumnCount; ++column) {
      if (names[i] == FrameLogColumnNames[column]) place[column] = static_cast<int>(i);
    }
  }
  // Only these columns are required, so place must be tested before field is asked for any other.
  for (int column = 0; column < CaptureLogColumnCount; ++column) {
    if (place[column] < 0) return false;
  }
  const bool live = place[ColumnPresentedMs] >= 0;
  while (nextLine(&line)) {
    const std::vector<std::string> fields = SplitFields(line);
    // A line cut short is dropped, which keeps every place within fields.
    if (fields.size() < names.size()) continue;
    const auto field = [&](FrameLogColumn column) -> const std::string& { return fields[static_cast<size_t>(place[column])]; };
    LoggedFrame frame{};
    frame.number = std::strtoull(field(ColumnFrame).c_str(), nullptr, 10);
    // An empty order reads as 0 below, so hasPosition tells it from a real order 0.
    frame.hasPosition = !field(ColumnOrder).empty();
    frame.order = static_cast<uint32_t>(std::strtoul(field(ColumnOrder).c_str(), nullptr, 10));
    frame.row = static_cast<uint32_t>(std::strtoul(field(ColumnRow).c_str(), nullptr, 10));
    frame.scene = std::atoi(field(ColumnScene).c_str());
    // The CRC is read as hexadecimal, the other numbers as decimal.
    frame.crc = static_cast<uint32_t>(std::strtoul(field(ColumnCrc32).c_str(), nullptr, 16));
    frame.presentedMs = std::atof(field(live ? ColumnPresentedMs : ColumnTimeMs).c_str());
    const bool heard = place[ColumnHeardMs] >= 0 && !field(ColumnHeardMs).empty();
    frame.heardMs = heard ? std::atof(field(ColumnHeardMs).c_str()) : -1;
    frames->push_back(frame);
  }
  return true;
}

bool ReadFrameLog(const std::string& path, std::vector<LoggedFrame>* frames) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string text;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return ReadFrameLogText(text, frames);
}
