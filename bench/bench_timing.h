// Timing helpers of the benchmarks: one body timed in milliseconds, the
// median of a series, and paired runs of ours against theirs.
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace dv::bench {

inline double ms(const std::function<void()>& body) {
  auto t0 = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Medians of paired runs: each run times ours and then theirs, so that a
// burst of load on the machine falls on both sides of one ratio.
struct Paired {
  double ours, theirs, ratio;
  int runs;
};

inline Paired paired_runs(int runs, const std::function<void()>& ours, const std::function<void()>& theirs) {
  std::vector<double> a, b, r;
  for (int k = 0; k < runs; ++k) {
    a.push_back(ms(ours));
    b.push_back(ms(theirs));
    r.push_back(a.back() / b.back());
  }
  return {median(a), median(b), median(r), runs};
}

}  // namespace dv::bench
