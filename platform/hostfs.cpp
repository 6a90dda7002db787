// Host errors as DOS error and critical-error codes, host times as packed
// DOS dates, and path joining for the platform layer.
#include "platform/hostfs.h"

#include <cerrno>

#include "platform/dos.h"

namespace dv::platform {

// Sorts a host errno into ordinary failures, which give kCritNone, and those DOS reports as
// critical errors. dos_error_for_errno falls back on this split, so moving a case here can change
// its result too.
int crit_for_errno(int err) {
  switch (err) {
    case 0:
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
    case ENAMETOOLONG:
    case ELOOP:
    case EMFILE:
    case ENFILE:
    case EINVAL:
    case EXDEV:
    case EBUSY:
    case ETXTBSY:
      return kCritNone;
    case EIO:
      return kCritReadFault;
    case EROFS:
      return kCritWriteProtect;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case ESTALE:
    case ENOTCONN:
      return kCritNotReady;
    default:
      return kCritGeneralFailure;
  }
}

int dos_error_for_errno(int err, bool last) {
  switch (err) {
    case 0:
      // EROFS gives kAccessDenied here although crit_for_errno also has a critical code for it.
      return kOk;
    case ENOENT:
      return last ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpen;
    case EXDEV:
      return kNotSameDevice;
    default:
      // EIO has a critical code and becomes kFail; EINVAL has none and becomes kGeneralFailure.
      return crit_for_errno(err) ? kFail : kGeneralFailure;
  }
}

void pack_host_time(time_t t, uint16_t& date, uint16_t& time) {
  struct tm lt {};
  // localtime_r returns null when the year does not fit tm_year; both outputs are still set.
  if (!localtime_r(&t, &lt)) {
    date = pack_dos_date(1980, 1, 1);
    time = 0;
    return;
  }
  pack_local_tm(lt, date, time);
}

void pack_local_tm(const struct tm& lt, uint16_t& date, uint16_t& time) {
  int year = lt.tm_year + 1900;
  if (year < 1980) {
    date = pack_dos_date(1980, 1, 1);
    time = 0;
  } else if (year > 2107) {
    // The packed year is seven bits counted from 1980, so 1980 + 127 = 2107 is the last.
    date = pack_dos_date(2107, 12, 31);
    time = pack_dos_time(23, 59, 58);
  } else {
    date = pack_dos_date(year, lt.tm_mon + 1, lt.tm_mday);
    // tm_sec can be 60 in a leap second, which is held at 59.
    time = pack_dos_time(lt.tm_hour, lt.tm_min, lt.tm_sec > 59 ? 59 : lt.tm_sec);
  }
}

std::string host_join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  // The empty test must come first, since back() needs a character; an empty `dir` gives "/name".
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace dv::platform
