// What the content readers share beyond reader.h: the position, Unix time
// stamps, and the frame of steps around one reader's body.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "extract/reader.h"
#include "platform/files.h"

namespace dv {

enum class ReadResult { kDone, kBroken, kStopped };

inline bool tell(platform::DosFile& f, int64_t& pos) { return f.seek(0, SEEK_CUR, pos) == 0; }

// Days since 1970-01-01 as a civil date (proleptic Gregorian).
inline void civil_from_days(int64_t days, int& y, int& m, int& d) {
  days += 719468;
  const int64_t era = days / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// A Unix time stamp (seconds since 1970, UTC, as LZH level 2 and ARJ made
// on Unix store it) as DOS date and time, raised to 1980 when earlier.
inline void unix_to_dos(uint32_t stamp, uint16_t& date, uint16_t& time) {
  stamp = std::max<uint32_t>(stamp, 315532800);  // 1980-01-01 00:00:00 UTC
  int y = 0, m = 0, d = 0;
  civil_from_days(stamp / 86400, y, m, d);
  const uint32_t secs = stamp % 86400;
  date = static_cast<uint16_t>((y - 1980) * 512 + m * 32 + d);
  time = static_cast<uint16_t>(secs / 3600 * 2048 + secs / 60 % 60 * 32 + secs % 60 / 2);
}

// The shared steps around a reader's body: the question, opening the file
// (1 when it cannot be), the broken-structure message, closing.
template <class Body>
int read_archive(ReaderCall& call, std::string_view broken_message, Body&& body) {
  if (confirm_extract(call.ctx, call.file_name)) return 0;
  platform::DosFile f;
  if (open_for_reading(call, f) != 0) return 1;
  if (body(f) == ReadResult::kBroken) report_broken(call, broken_message);
  f.close();
  return 0;
}

}  // namespace dv
