// Fuzz target for the key decoder: the byte stream from the terminal, fed
// in pieces at advancing times (the first byte of each piece says its
// length), with the Escape pause expiring in between. Every key that comes
// out is a DOS key byte, an extended key a 0 and a scan code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/keydecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dv::platform::KeyDecoder d(size > 0 && (data[0] & 1));
  int64_t now = 0;
  size_t pos = size > 0 ? 1 : 0;
  auto drain = [&] {
    while (d.has_key()) {
      int b = d.next_key_byte();
      if (b < 0 || b > 255) std::abort();
      if (b == 0) {
        int scan = d.next_key_byte();
        if (scan < 0 || scan > 255) std::abort();
      }
    }
    d.take_mouse();
  };
  while (pos < size) {
    size_t n = 1 + data[pos++] % 16;
    if (n > size - pos) n = size - pos;
    d.feed(std::string_view(reinterpret_cast<const char*>(data + pos), n), now);
    pos += n;
    now += (n & 1) ? 1 : dv::platform::kEscapeWaitMs;
    if (d.wait_ms(now) < 0 && d.wait_ms(now) != -1) std::abort();
    d.expire(now);
    drain();
  }
  d.expire(now, true);
  drain();
  if (d.wait_ms(now) != -1) std::abort();  // nothing may stay held after a forced expiry
  return 0;
}
