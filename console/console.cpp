// Program exit and the key-code helpers shared by the console layer.
#include "console/console.h"

#include <cstdlib>

#include "console/keyboard_state.h"
#include "platform/keydecode.h"

namespace dv {

void program_exit(Console& con, int status) {
  if (con.exit_hook) con.exit_hook(status);
  if (con.os.device) con.os.device->suspend();
  std::exit(status);
}

int alt_key(char letter) { return platform::letter_scan_code(letter) << 8; }

}  // namespace dv
