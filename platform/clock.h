// The system clock, local time, with a seam for tests.
#pragma once
#include <functional>

namespace dv::platform {

struct DateTime {
  int year = 1992;  // full year
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  // Local time now, or what the seam gives.
  DateTime now() const;
  // Lets about `ms` milliseconds pass. With a test's source the time is the
  // source's, so nothing real is waited for.
  void wait(int ms) const;
  // Tests replace the clock; an empty function restores the real one.
  void set_source(std::function<DateTime()> source) { source_ = std::move(source); }

 private:
  std::function<DateTime()> source_;
};

}  // namespace dv::platform
