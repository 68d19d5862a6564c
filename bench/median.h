#pragma once

#include <algorithm>
#include <vector>

namespace wayplan::bench {

// The middle of a benchmark's rounds: one slow round, a busy moment of the machine, moves it
// little.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace wayplan::bench
