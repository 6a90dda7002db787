// ISO 9660 CD-ROM images, read as a DOS CD-ROM driver shows them: the
// primary volume descriptor's tree, names with their version cut and made
// 8.3, read-only.
#pragma once
#include <memory>

#include "platform/imagefs.h"

namespace dv::platform {

// A recorded date and time (7 bytes: years since 1900, month, day, hour,
// minute, second, offset from GMT in 15-minute steps) as a packed DOS date
// and time in local time; both 0 for an unset date.
void iso_record_time(const uint8_t* p, uint16_t& date, uint16_t& time);

int open_iso9660(std::shared_ptr<ImageSource> source, std::unique_ptr<ImageFs>& out);

}  // namespace dv::platform
