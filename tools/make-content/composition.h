#pragma once
// "Vesper", the show's music: the show's orders and the one that ends it, 64 rows
// each at speed 6 and 175 BPM, about four minutes. The show is clocked by its
// pattern order and row, so the music is written to the cues of the show's table:
// a hit wherever a scene flashes, a new section wherever a scene begins, and the
// show's end order reached in sequence.
#include "app/show_table.h"
#include "formats/xm_writer.h"

constexpr int VesperOrders = ShowEndOrder() + 1;
constexpr int VesperSpeed = 6;
constexpr int VesperBpm = 175;  // 630 output frames a tick at 44100 Hz: whole numbers, no drift

xm::Module ComposeVesper();
