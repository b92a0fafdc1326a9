#include "music/heard_report.h"

void PublishHeard(HeardChannel* channel, uint64_t frame, int64_t nanos) {
  const uint32_t sequence = channel->sequence.load(std::memory_order_relaxed);
  channel->sequence.store(sequence + 1, std::memory_order_relaxed);
  // Released, so that a reader that sees either new half also sees the odd count above.
  channel->frame.store(frame, std::memory_order_release);
  channel->nanos.store(nanos, std::memory_order_release);
  channel->sequence.store(sequence + 2, std::memory_order_release);
}

bool ReadHeard(HeardChannel* channel, HeardReport* report) {
  // The writer never waits between its stores, so a few tries are enough; a writer
  // taken off its core mid-report leaves the previous report standing.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const uint32_t before = channel->sequence.load(std::memory_order_acquire);
    if (before == 0) break;
    if ((before & 1) != 0) continue;
    const uint64_t frame = channel->frame.load(std::memory_order_acquire);
    const int64_t nanos = channel->nanos.load(std::memory_order_acquire);
    // Cannot move before the acquiring loads above: an unchanged count means neither
    // half came from a later report.
    if (channel->sequence.load(std::memory_order_relaxed) == before) {
      channel->lastRead = HeardReport{frame, nanos};
      channel->haveRead = true;
      break;
    }
  }
  *report = channel->lastRead;
  return channel->haveRead;
}

void ClearHeard(HeardChannel* channel) {
  channel->sequence.store(0, std::memory_order_relaxed);
  channel->frame.store(0, std::memory_order_relaxed);
  channel->nanos.store(0, std::memory_order_relaxed);
  channel->lastRead = HeardReport{0, 0};
  channel->haveRead = false;
}
