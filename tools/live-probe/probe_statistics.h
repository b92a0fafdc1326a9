#pragma once
// The two figures the probe sums its measurements up with.
#include <vector>

// The middle value (of an even count, the upper of the two middle ones); NaN when empty.
double Median(std::vector<double> values);
// The value that share (0 to 1) of the values are at or below (the nearest rank); NaN
// when empty.
double Percentile(std::vector<double> values, double share);
