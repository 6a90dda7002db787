// Timing helpers of the benchmarks: one body timed in milliseconds, and the
// median of paired runs.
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

}  // namespace dv::bench
