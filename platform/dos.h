// DOS error codes and attribute bits as the logic above the platform layer
// expects them.
#pragma once
#include <cstdint>

namespace dv::platform {

// DOS function error codes.
enum DosError : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpen = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kSharingViolation = 32,  // another program holds the file
  kFail = 83,              // the critical-error handler answered "fail": see crit_error
};

// Critical-error codes as the logic receives them in crit_error (DOS error
// code + 1); 0 means none.
enum CritError : int {
  kCritNone = 0,
  kCritWriteProtect = 1,
  kCritNotReady = 3,
  kCritUnknownMedia = 8,
  kCritReadFault = 12,
  kCritGeneralFailure = 13,
};

// File attributes.
enum Attr : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// Packs a date and time the DOS way.
constexpr uint16_t pack_dos_date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr uint16_t pack_dos_time(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

}  // namespace dv::platform
