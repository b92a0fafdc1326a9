// vesper-pack --scenes: the show's scenes as the Markdown tables of the guide for
// content makers and of the README, printed from the show's own table so that
// neither page can drift.
#include <cstdio>
#include <string>
#include <vector>

#include "app/show_table.h"
#include "pack_tool.h"

namespace {

std::string Orders(const TimelineScene& scene) {
  const int last = scene.endOrder - 1;
  if (last == scene.firstOrder) return std::to_string(last);
  return std::to_string(scene.firstOrder) + "-" + std::to_string(last);
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The run of rows every other row that ends the pattern: its first row, or
// PatternRows when the set has no such run of four rows or more.
int RunToTheEnd(RowSet rows) {
  int last = PatternRows - 1;
  while (last >= 0 && !HasRow(rows, last)) --last;
  if (last < 0) return PatternRows;
  int first = last;
  while (HasRow(rows, first - 2)) first -= 2;
  return last - first >= 6 ? first : PatternRows;
}

std::string Parity(int row) { return row % 2 == 0 ? "even" : "odd"; }

// "every even row", "every 8th row", "rows 0, 1 and 9", "rows 33, 37 and every odd row from 49".
std::string DescribeRows(RowSet rows) {
  for (int step : {2, 4, 8, 16}) {
    for (int first = 0; first < step; ++first) {
      if (rows != RowsEvery(step, first)) continue;
      if (step == 2) return "every " + Parity(first) + " row";
      if (first == 0) return "every " + std::to_string(step) + "th row";
    }
  }
  const int run = RunToTheEnd(rows);
  std::vector<std::string> parts;
  for (int row = 0; row < run; ++row) {
    if (HasRow(rows, row)) parts.push_back(std::to_string(row));
  }
  std::string text = parts.size() == 1 && run == PatternRows ? "row " : "rows ";
  if (run < PatternRows) parts.push_back("every " + Parity(run) + " row from " + std::to_string(run));
  if (parts.size() == 1 && run < PatternRows) text.clear();
  return text + Listed(parts);
}

// Where the scene flashes: "flashes on every 8th row of orders 24 and 25, ...".
std::string DescribeFlashes(int scene) {
  const TimelineScene& facts = SceneFacts(scene);
  std::vector<std::string> parts;
  for (const SceneFlashes& flashes : FlashTable) {
    if (flashes.scene != scene) continue;
    const int orders = facts.endOrder - facts.firstOrder;
    const int last = flashes.lastOffset == ThroughEndOrder ? orders - 1 : flashes.lastOffset;
    std::string part = DescribeRows(flashes.rows);
    if (flashes.firstOffset > 0 || last < orders - 1) {
      std::vector<std::string> which;
      for (int offset = flashes.firstOffset; offset <= last; ++offset) which.push_back(std::to_string(facts.firstOrder + offset));
      part += (which.size() == 1 ? " of order " : " of orders ") + Listed(which);
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "";
  std::string text = "flashes on ";
  for (size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? ", " : "") + parts[i];
  return text;
}

// The last cell of a row: "| text |", or "| |" when empty.
std::string LastCell(const std::string& text) { return text.empty() ? " |" : " " + text + " |"; }

std::string RowSteps(const TimelineScene& facts) {
  if (facts.rowScaler <= 1) return "";
  return std::to_string(facts.rowScaler) + " steps a row (0-" + std::to_string(facts.rowScaler * PatternRows - 1) +
         " a pattern)";
}

}  // namespace

void PrintSceneTable(SceneTableStyle style) {
  if (style == SceneTableStyle::Short) {
    std::printf("| scene | orders | what it draws | pacing |\n|---|---|---|---|\n");
  } else {
    std::printf("| scene | orders | draws, from which entries | flashes and timing |\n|---|---|---|---|\n");
  }
  for (int scene = 1; scene <= SceneCount; ++scene) {
    const TimelineScene& facts = SceneFacts(scene);
    const std::string paced = facts.budgetMs != 0 ? std::to_string(facts.budgetMs) + " ms" : "";
    if (style == SceneTableStyle::Short) {
      std::string draws = facts.draws;
      if (!RowSteps(facts).empty()) draws += ", " + RowSteps(facts);
      std::printf("| %d | %s | %s |%s\n", scene, Orders(facts).c_str(), draws.c_str(), LastCell(paced).c_str());
      continue;
    }
    std::vector<std::string> notes;
    for (const std::string& note : {DescribeFlashes(scene), paced.empty() ? "" : "paced " + paced, RowSteps(facts)}) {
      if (!note.empty()) notes.push_back(note);
    }
    std::string timing;
    for (size_t i = 0; i < notes.size(); ++i) timing += (i > 0 ? "; " : "") + notes[i];
    std::printf("| %d | %s | %s |%s\n", scene, Orders(facts).c_str(), facts.fromEntries, LastCell(timing).c_str());
  }
}
