// Program exit and the key-code helpers shared by the console layer.
#include "console/console.h"

#include <utility>

#include "console/keyboard_state.h"
#include "platform/keydecode.h"

namespace dv {

void program_exit(Console& con, int status) {
  // A test's exit ends the run where it stands; a real one gives the
  // terminal back first.
  const bool real = !con.os.process.exit_replaced();
  const int sig = con.os.device ? con.os.device->termination_signal() : 0;
  if (sig) {
    if (real) con.os.device->suspend();
    // Once only: whatever the rescue meets ends here too.
    if (auto rescue = std::exchange(con.rescue, nullptr)) rescue(con);
  }
  if (real && con.os.device) con.os.device->suspend();
  if (real && sig) platform::end_by_signal(sig);
  con.os.process.exit(status);
}

int alt_key(char letter) { return platform::letter_scan_code(letter) << 8; }

}  // namespace dv
