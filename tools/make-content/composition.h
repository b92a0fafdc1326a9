#pragma once
// "Vesper", the show's music: 45 orders of 64 rows at speed 6 and 175 BPM, about
// four minutes. The show is clocked by its pattern order and row, so the music is
// written to the show's cues: a hit wherever a scene flashes, a new section
// wherever a scene begins, and order 44 reached in sequence, which ends the show.
#include "formats/xm_writer.h"

constexpr int VesperOrders = 45;
constexpr int VesperSpeed = 6;
constexpr int VesperBpm = 175;  // 630 output frames a tick at 44100 Hz: whole numbers, no drift

xm::Module ComposeVesper();
