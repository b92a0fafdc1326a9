#pragma once
// The frame log's columns, named once: the log's writer prints its header from these
// names, and a reader (the live probe) finds each column by its name in the header.
//   frame,time_ms,order,row,scene,crc32,random                         the capture's log
//   frame,time_ms,order,row,scene,crc32,random,presented_ms,heard_ms   the live show's
// Also the note with which the live show says, at its end, where its presented_ms
// starts on the monotonic clock, and the reading of that note back.
// Plain data and text, no dependencies: a tool can read a log without linking the show.
#include <cstdint>
#include <string>

enum FrameLogColumn : uint8_t {
  ColumnFrame,        // the frame's number, counting every presented frame from 0
  ColumnTimeMs,       // virtual ms of presenting (the capture's clock)
  ColumnOrder,        // the music's pattern order; empty outside the scenes
  ColumnRow,          // the row in the scene's own row steps; empty outside the scenes
  ColumnScene,        // the scene from 1; 0 before the scenes, the closing frame after them
  ColumnCrc32,        // CRC-32 of the frame buffer, 8 hexadecimal digits
  ColumnRandom,       // the frame's random draws, separated by spaces
  ColumnPresentedMs,  // the live show's: ms since its start on the monotonic clock
  ColumnHeardMs,      // the live show's: ms into the music leaving the sound device; empty before
  FrameLogColumnCount
};

inline constexpr const char* FrameLogColumnNames[FrameLogColumnCount] = {
    "frame", "time_ms", "order", "row", "scene", "crc32", "random", "presented_ms", "heard_ms"};

// The capture's log has the columns before ColumnPresentedMs, the live show's all of them.
inline constexpr int CaptureLogColumnCount = ColumnPresentedMs;

// The header line, with its newline.
std::string FrameLogHeader(bool live);

// "presented_ms 0 is monotonic clock 12183796.520 ms": the live show's note of where its
// log's clock starts (ns on the monotonic clock), in the message it prints at its end.
std::string FrameLogClockNote(int64_t startNanos);
// The start in ms of the last such note in text (the show's standard error, say); false
// when there is none.
bool FindFrameLogClockNote(const std::string& text, double* startMs);
