/*
 * Makes sound samples from plain arithmetic. Sine and Exp sum short series, the decay and filter
 * coefficients come from Exp, and Noise and OnePole keep state that moves on with each sample.
 * ToPcm16 turns a finished wave into 16-bit samples.
 */
#include "synth.h"

#include <cmath>

namespace synth {

namespace {
constexpr double Pi = 3.14159265358979323846;
}  // namespace

double Sine(double turns) {
  // Fold into a quarter turn either side of zero, where the series converges fast.
  double t = turns - std::floor(turns);  // floor is exact: no rounding enters here
  // A turn of 0.7 becomes -0.3 and then -0.2, which has the same sine.
  if (t >= 0.5) t -= 1.0;
  if (t > 0.25) t = 0.5 - t;
  if (t < -0.25) t = -0.5 - t;
  const double x = 2.0 * Pi * t;
  const double x2 = x * x;
  double term = x, sum = x;
  for (int n = 1; n <= 8; ++n) {
    term *= -x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double Exp(double x) {
  // e^x = (e^(x / 2^k))^(2^k), with the inner power small enough for a short series.
  int halvings = 0;
  // x = 1 is halved 7 times to 0.0078125, so the sum is squared 7 times below.
  double small = x;
  while (small > 0.01 || small < -0.01) {
    small *= 0.5;
    ++halvings;
  }
  double term = 1.0, sum = 1.0;
  for (int n = 1; n <= 8; ++n) {
    term *= small / static_cast<double>(n);
    sum += term;
  }
  for (int i = 0; i < halvings; ++i) sum *= sum;
  return sum;
}

double DecayFactor(double seconds, double rate) { return Exp(-1.0 / (seconds * rate)); }

double Noise::Next() {
  // A state of 0 would stay 0, so the seed must be non-zero.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<double>(state) / 2147483648.0 - 1.0;
}

double OnePole::Low(double input) {
  level += coefficient * (input - level);
  return level;
}

// Calls Low and so moves the level too: call one of the two per sample.
double OnePole::High(double input) { return input - Low(input); }

double OnePoleCoefficient(double cutoffHz, double rate) {
  return 1.0 - Exp(-2.0 * Pi * cutoffHz / rate);
}

std::vector<double> SineTable(uint32_t size) {
  std::vector<double> table(size);
  for (uint32_t i = 0; i < size; ++i) table[i] = Sine(static_cast<double>(i) / static_cast<double>(size));
  return table;
}

std::vector<int16_t> ToPcm16(const std::vector<double>& wave, double peak) {
  double largest = 0;
  for (double value : wave) largest = std::fmax(largest, std::fabs(value));
  // A silent wave gets scale 0 instead of a division by zero.
  const double scale = largest > 0 ? peak * 32767.0 / largest : 0.0;
  std::vector<int16_t> pcm(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) {
    const double scaled = wave[i] * scale;
    // Negative values are mirrored first, since floor(-2.5 + 0.5) would give -2 where 2.5 gives 3.
    const double rounded = scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5);
    pcm[i] = static_cast<int16_t>(std::fmax(-32767.0, std::fmin(32767.0, rounded)));
  }
  return pcm;
}

}  // namespace synth
