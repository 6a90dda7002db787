// Helpers shared by the platform layer's drive, search, file and label code:
// host errors as DOS and critical-error codes, and host times as packed DOS
// dates. Not for the logic.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace dv::platform {

// The file that holds a directory drive's volume label; never found by a
// search.
inline constexpr std::string_view kLabelFile = ".dvxlabel";

// The critical-error code a host errno stands for (EIO: read fault, EROFS:
// write protect, a medium gone: not ready, an unexpected failure: general
// failure), or 0 for the ordinary errors a DOS call simply returns.
int crit_for_errno(int err);

// The DOS error for a failed host call on a path; `last` when the failing
// component was the last one (file, not path, not found).
int dos_error_for_errno(int err, bool last);

// A host time as a packed DOS date and time in local time, clamped to
// 1 Jan 1980 00:00:00 .. 31 Dec 2107 23:59:58.
void pack_host_time(time_t t, uint16_t& date, uint16_t& time);
// The same for a local time already broken down.
void pack_local_tm(const struct tm& lt, uint16_t& date, uint16_t& time);

// Code page 437 letters in upper case (ASCII and the accented letters that
// have an upper-case form in the code page).
uint8_t cp437_upper(uint8_t c);
std::string cp437_upper(std::string_view s);

// Joins a host directory and a name without doubling the separator.
std::string host_join(const std::string& dir, std::string_view name);

}  // namespace dv::platform
