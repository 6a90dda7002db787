// Program exit and the key-code helpers shared by the console layer.
#include "console/console.h"

#include <cctype>
#include <cstdlib>

#include "console/keyboard_state.h"

namespace dv {

void program_exit(Console& con, int status) {
  if (con.exit_hook) con.exit_hook(status);
  if (con.os.device) con.os.device->suspend();
  std::exit(status);
}

int alt_key(char letter) {
  // Scan codes of the letter keys A..Z.
  static constexpr uint8_t kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (i < 0 || i >= 26) return 0;
  return kScan[i] << 8;
}

}  // namespace dv
