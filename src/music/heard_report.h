#pragma once
// Inside the music layer only: how a sound thread tells the show where the listener
// is. The thread publishes a pair, the device frame heard and the monotonic time of
// that report; the show reads the pair whole (never half of one report with half of
// the next) and never waits for the thread.
#include <atomic>
#include <cstdint>

struct HeardReport {
  uint64_t frame;
  int64_t nanos;
};

// One thread writes, one other thread reads.
struct HeardChannel {
  std::atomic<uint32_t> sequence{0};  // odd while a report is being written; 0 before the first
  std::atomic<uint64_t> frame{0};
  std::atomic<int64_t> nanos{0};
  // The reader's own: the last whole report it read.
  HeardReport lastRead{0, 0};
  bool haveRead = false;
};

// The writer's side.
void PublishHeard(HeardChannel* channel, uint64_t frame, int64_t nanos);
// The reader's side: the latest whole report, or, while the writer is in the middle
// of one, the report read before. False while there is none.
bool ReadHeard(HeardChannel* channel, HeardReport* report);
// Back to no report, for a new stream; neither thread may use the channel meanwhile.
void ClearHeard(HeardChannel* channel);
