// The banner hold shared by the four programs' start-ups.
#include "console/console.h"
#include "console/keyboard.h"

namespace dv {

// Waits through the clock between equal readings, and gives up after four
// seconds of its waiting should the clock stand still.
void hold_banner(Console& con) {
  constexpr int kStepMs = 20, kGiveUpMs = 4000;
  int differences = 0;
  int last = -1;
  for (int waited = 0; differences < 3 && waited <= kGiveUpMs;) {
    int second = con.os.clock.now().second;
    if (second != last) {
      ++differences;
      last = second;
      continue;
    }
    // Keys typed meanwhile are kept; input that has already ended ends the
    // program now rather than after the hold.
    if (con.os.device) {
      int b = con.os.device->poll_key_byte();
      if (b == platform::kInputEnded) program_exit(con, 1);
      if (b >= 0) push_key(con, b);
    }
    con.os.clock.wait(kStepMs);
    waited += kStepMs;
  }
}

}  // namespace dv
