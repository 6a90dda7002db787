// The text of a volume label as the drive layer takes it from the host:
// the `.dvxlabel` file's bytes, or the name udev gives a labelled device.
#pragma once
#include <string>
#include <string_view>

namespace dv::platform {

// The label a `.dvxlabel` file holds: its first line, converted from UTF-8
// to code page 437, printable characters only (a DOS label has no control
// characters), at most 11 of them.
std::string label_from_text(std::string_view bytes);

// A udev /dev/disk/by-label link name with its \xHH escapes undone.
std::string unescape_udev(std::string_view s);

}  // namespace dv::platform
