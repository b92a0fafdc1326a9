#pragma once
// Sound synthesis for the show's own module. Everything is built from +, -, *, /
// and our own series for sine and exp, never the C library's, so the samples come
// out as the same bytes with every compiler and C library.
#include <cstdint>
#include <vector>

namespace synth {

// sin(2 pi turns), accurate to about 1e-11.
double Sine(double turns);
double Exp(double x);
// The per-sample factor that makes a level fall to 1/e over seconds at rate.
double DecayFactor(double seconds, double rate);

// White noise in [-1, 1) from a fixed seed: the same sequence every run.
struct Noise {
  uint32_t state;
  double Next();
};

// A one-pole low-pass; High() is the input minus the low part.
struct OnePole {
  double coefficient;  // 0..1, the share of the distance covered per sample
  double level = 0;
  double Low(double input);
  double High(double input);
};
// The coefficient of a one-pole filter whose corner is cutoffHz at rate.
double OnePoleCoefficient(double cutoffHz, double rate);

// sin(2 pi index / size) for index 0..size-1: exact periodic tables for
// waveforms whose every partial completes whole cycles within a loop.
std::vector<double> SineTable(uint32_t size);

// Scales the wave so that its largest magnitude becomes peak (a share of full
// scale) and rounds it to 16-bit samples, halves away from zero.
std::vector<int16_t> ToPcm16(const std::vector<double>& wave, double peak);

}  // namespace synth
