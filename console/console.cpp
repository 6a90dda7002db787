// Program exit and the key-code helpers shared by the console layer.
#include "console/console.h"

#include "console/keyboard_state.h"
#include "platform/keydecode.h"

namespace dv {

void program_exit(Console& con, int status) {
  // A test's exit ends the run where it stands; a real one gives the
  // terminal back first.
  if (!con.os.process.exit_replaced() && con.os.device) con.os.device->suspend();
  con.os.process.exit(status);
}

int alt_key(char letter) { return platform::letter_scan_code(letter) << 8; }

}  // namespace dv
