#pragma once
// The lookup tables of the 2D effects, computed once while loading.
#include <cstdint>

constexpr int PolarTableWidth = 640;
constexpr int PolarTableHeight = 400;
constexpr int PolarTableStride = PolarTableHeight * 2;  // bytes per value of i

extern int8_t SineTable[256];       // round(sin(i pi/128) x 64)
extern int8_t NegCosineTable[256];  // round(-cos(i pi/128) x 64)
extern int8_t SineTable255[256];    // round(sin(i 2pi/255) x 64): one period is 255 entries
extern uint8_t WaveTable[256];      // round(sin(i 2pi/255) x 127) + 128
extern uint8_t RingTable[320 * 200];  // rings round (0, 0): 10 on, 0 off, index y x 320 + x
extern uint8_t BandTable[320 * 200];  // bands along x y = constant, index y x 320 + x
// Distance / 4 and direction of (320 - i, 200 - j): byte pair at i x 800 + j x 2.
extern uint8_t PolarTable[PolarTableWidth * PolarTableStride];

void ComputePolarTable();
void ComputeRingAndBandTables();
void ComputeWaveTables();  // the four 256-entry tables
// All of them, in the loading order.
void ComputeLookupTables();
