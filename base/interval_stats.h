#pragma once
// The summary of frame intervals that the players' `--fps` report and the
// frame-interval benchmark print: one rule for both.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace lf {

struct IntervalStats {
  size_t count = 0;
  double mean = 0;
  double median = 0;
  double p90 = 0;
  double max = 0;
};

// Of `intervals` (ms); all zero when there are none.
inline IntervalStats SummarizeIntervals(std::vector<double> intervals) {
  IntervalStats s;
  if (intervals.empty()) return s;
  std::sort(intervals.begin(), intervals.end());
  double sum = 0;
  for (const double x : intervals) sum += x;
  s.count = intervals.size();
  s.mean = sum / static_cast<double>(s.count);
  s.median = intervals[s.count / 2];
  s.p90 = intervals[s.count * 9 / 10];
  s.max = intervals.back();
  return s;
}

}  // namespace lf
