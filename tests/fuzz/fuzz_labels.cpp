// Fuzz target for the label readers and the user.DOSATTRIB parser: the
// bytes as the text of a .dvxlabel file, as a udev label link name and as
// an attribute value. A label is at most 11 printable characters; the
// attribute parser gives only the hidden, system and archive bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "platform/labels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string label = dv::platform::label_from_text(bytes);
  if (label.size() > 11) std::abort();
  for (unsigned char c : label)
    if (c < 0x20 || c == 0x7F) std::abort();

  const std::string udev = dv::platform::unescape_udev(bytes);
  if (udev.size() > bytes.size()) std::abort();
  const std::string udev_label = dv::platform::label_from_text(udev);
  if (udev_label.size() > 11) std::abort();

  uint8_t bits = 0xFF;
  if (dv::platform::parse_dos_attrib(bytes, bits)) {
    using namespace dv::platform;
    if (bits & ~(kAttrHidden | kAttrSystem | kAttrArchive)) std::abort();
  }
  return 0;
}
