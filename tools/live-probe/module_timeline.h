#pragma once
// The music as the show renders it: the frames from its start to its first sound, and
// the frame at which each row (order, row) is first heard.
#include <cstdint>
#include <map>
#include <string>

struct ModuleTimeline {
  uint64_t leadIn = 0;
  std::map<uint32_t, uint64_t> rowStarts;  // key: MusicRowKey(order, row)
};

constexpr uint32_t MusicRowKey(uint32_t order, uint32_t row) { return order | row << 16; }

// Renders the whole module in the pieces the show renders it in (a row's time worked out
// from the tempo drifts from the samples by tens of ms over a song). False when it is no
// module the show plays, or never sounds.
bool RenderModuleTimeline(const std::string& module, ModuleTimeline* timeline);
