#pragma once
// The instruments of the show's module, synthesised from waves and noise. The
// pitched ones are tuned so that C-4 sounds as C-4 (about 2 cents flat, all alike).
#include <cstdint>
#include <vector>

#include "formats/xm_writer.h"

// Instrument numbers as the patterns name them (1-based).
enum Instrument : uint8_t {
  Kick = 1,
  Snare,
  ClosedHat,
  OpenHat,
  Crash,
  Boom,
  Bass,
  Pad,
  Lead,
  Pluck,
  Bell,
  MinorStab,
  MajorStab,
  Riser,
  SineWave,
  InstrumentCount = SineWave
};

std::vector<xm::Instrument> MakeInstruments();
