// The "--More--" pager and the pause/stop poll of long output.
#include "console/paging.h"

#include "console/keyboard.h"
#include "console/screen.h"

namespace dv {

namespace {
constexpr int kCtrlC = 3, kCtrlS = 19;
constexpr int kTypeaheadFull = 18;
}  // namespace

void more_pager(Console& con, int& lines) {
  if (++lines < con.scr.rows - con.scr.scroll_top) return;
  scr_message(con, "--More--", kMsgLastRow | kMsgNoAlert);
  scr_clear(con);
  lines = 1;
}

bool poll_keyboard(Console& con) {
  platform::ConsoleDevice* dev = con.os.device;
  if (!dev || con.kbd.typeahead_count >= kTypeaheadFull) return false;
  bool paused = false;
  for (;;) {
    // A pause shows what was written so far, as it stays on the screen.
    if (paused) scr_show(con);
    int b = paused ? dev->read_key_byte() : dev->poll_key_byte();
    if (b == platform::kNoKey) return false;
    if (b == platform::kInputEnded) {
      // A pause that no key can end would hang: end the program instead.
      if (paused) program_exit(con, 1);
      return false;
    }
    b &= 0x7F;
    if (b == kCtrlC) {
      con.kbd.typeahead_count = 0;
      return true;
    }
    if (b == kCtrlS) {
      paused = !paused;
    } else if (paused) {
      paused = false;
    } else {
      push_key(con, b);
    }
  }
}

bool user_break_requested(Console& con) {
  if (con.os.device && con.os.device->take_break()) con.kbd.user_break = 1;
  return con.kbd.user_break != 0;
}

}  // namespace dv
