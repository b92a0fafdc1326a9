// vesper-pack --table: the show's entries as the Markdown table of the guide for
// content makers, printed from the show's own table so that the guide cannot drift.
#include <cstdio>
#include <string>

#include "app/show_table.h"
#include "pack_tool.h"

namespace {
const char* KindOf(const DatafileEntry& entry) {
  switch (entry.reader) {
    case EntryReader::Music: return "XM module";
    case EntryReader::Picture: return entry.keyed ? "TGA picture, keyed" : "TGA picture";
    case EntryReader::Model: return "3DS scene";
    case EntryReader::SceneTexture: return "TGA texture";
  }
  return "";
}
}  // namespace

void PrintEntryTable() {
  std::printf("| entry | kind | size | read by |\n|---|---|---|---|\n");
  for (const DatafileEntry& entry : DatafileEntries) {
    std::string size = "any";
    if (entry.width != 0) size = std::to_string(entry.width) + " x " + std::to_string(entry.height);
    if (entry.reader == EntryReader::Model) {
      const unsigned cameras = Models[entry.model].cameras;
      size = std::to_string(cameras) + (cameras == 1 ? " camera" : " cameras") + ", frames 0-" +
             std::to_string(Models[entry.model].lastFrame);
    }
    if (entry.reader == EntryReader::Music) size = std::to_string(ShowEndOrder() + 1) + " orders";
    std::printf("| `%s` | %s | %s | %s |\n", entry.name, KindOf(entry), size.c_str(), entry.readBy);
  }
}
