// Local time from the host, unless a test has set its own source.
#include "platform/clock.h"

#include <sys/time.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace dv::platform {

DateTime Clock::now() const {
  if (source_) return source_();
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  localtime_r(&tv.tv_sec, &tm);
  return DateTime{tm.tm_year + 1900,
                  tm.tm_mon + 1,
                  tm.tm_mday,
                  tm.tm_hour,
                  tm.tm_min,
                  tm.tm_sec,
                  static_cast<int>(tv.tv_usec / 10000)};
}

void Clock::wait(int ms) const {
  if (source_) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace dv::platform
