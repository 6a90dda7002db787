// Program exit and the key-code helpers shared by the console layer.
#include "console/console.h"

#include <utility>

#include "console/keyboard_state.h"
#include "platform/files.h"
#include "platform/keydecode.h"

namespace dv {

void run_rescue(Console& con) {
  // Once only: whatever the rescue meets ends here too.
  auto rescue = std::exchange(con.rescue, nullptr);
  const std::string unfinished = std::exchange(con.unfinished_file, std::string());
  if (!rescue && unfinished.empty()) return;
  if (con.os.device) con.os.device->rescue_running(true);
  if (rescue) rescue(con);
  if (!unfinished.empty()) platform::dos_delete(con.os.drives, unfinished);
  if (con.os.device) con.os.device->rescue_running(false);
}

void program_exit(Console& con, int status) {
  // A test's exit ends the run where it stands; a real one gives the
  // terminal back first.
  const bool real = !con.os.process.exit_replaced();
  const bool terminating = con.os.device && con.os.device->termination_signal() != 0;
  if (terminating) {
    if (real) con.os.device->suspend();
    run_rescue(con);
    status = 1;
  }
  if (real && con.os.device) con.os.device->suspend();
  con.os.process.exit(status);
}

void end_if_terminating(Console& con) {
  if (con.os.device && con.os.device->termination_signal()) program_exit(con, 1);
}

int alt_key(char letter) { return platform::letter_scan_code(letter) << 8; }

}  // namespace dv
