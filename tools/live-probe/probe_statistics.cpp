/*
 * Both functions sort their own copy, leaving the caller's order alone.
 */
#include "probe_statistics.h"

#include <algorithm>
#include <cmath>

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  // For 10 values and a share of 0.95, ceil(9.5) = 10 gives index 9, the largest.
  size_t index = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
  index = index == 0 ? 0 : index - 1;
  return values[std::min(index, values.size() - 1)];
}
