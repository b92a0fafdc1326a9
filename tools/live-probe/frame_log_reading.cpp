#include "frame_log_reading.h"

#include <cstdio>
#include <cstdlib>

bool ReadFrameLog(const std::string& path, std::vector<LogFrame>* frames) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  char line[1024];
  if (std::fgets(line, sizeof line, file) == nullptr) {
    std::fclose(file);
    return false;
  }
  while (std::fgets(line, sizeof line, file) != nullptr) {
    // frame,time_ms,order,row,scene,crc32,random[,presented_ms,heard_ms]
    std::vector<std::string> fields;
    std::string field;
    for (const char* c = line; *c != '\0' && *c != '\n'; ++c) {
      if (*c == ',') {
        fields.push_back(field);
        field.clear();
      } else {
        field += *c;
      }
    }
    fields.push_back(field);
    if (fields.size() < 7) continue;
    const bool live = fields.size() >= 9;
    LogFrame frame{};
    frame.number = std::strtoull(fields[0].c_str(), nullptr, 10);
    frame.hasPosition = !fields[2].empty();
    frame.order = static_cast<uint32_t>(std::strtoul(fields[2].c_str(), nullptr, 10));
    frame.row = static_cast<uint32_t>(std::strtoul(fields[3].c_str(), nullptr, 10));
    frame.scene = std::atoi(fields[4].c_str());
    frame.crc = static_cast<uint32_t>(std::strtoul(fields[5].c_str(), nullptr, 16));
    frame.presentedMs = std::atof(fields[live ? 7 : 1].c_str());
    frame.heardMs = !live || fields[8].empty() ? -1 : std::atof(fields[8].c_str());
    frames->push_back(frame);
  }
  std::fclose(file);
  return true;
}
