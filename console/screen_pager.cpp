// The stop at the end of each screen page of a listing, and the closing
// message of screen reports.
#include "console/keyboard.h"
#include "console/list_editor.h"
#include "console/screen.h"

namespace dv {

namespace {

bool is_arrow(int key) {
  return key == kKeyUp || key == kKeyDown || key == kKeyLeft || key == kKeyRight;
}

// The paging keys of other terminal pagers, as the page keys they stand
// for: each acts as that key does, exchanged with it when the page keys
// are inverted. Ctrl+L and Ctrl+Z act at once and give 0.
int pager_key(Console& con, int key) {
  const bool inverted = con.kbd.invert_pages != 0;
  const int next = inverted ? kKeyPgUp : kKeyPgDn;
  const int prev = inverted ? kKeyPgDn : kKeyPgUp;
  switch (key) {
    case kKeySpace:
    case kKeyDown:
    case 'j':
      return next;
    case kKeyUp:
    case 'k':
      return prev;
    default:
      return terminal_key(con, key) ? 0 : key;
  }
}

}  // namespace

int hit_any_key_menu(Console& con) {
  scr_message(con, "Hit any key to return to menu...", kMsgLastRow | kMsgNoAlert | kMsgNoWait);
  for (;;) {
    int key = get_key(con);
    if (!is_arrow(key)) return key;
  }
}

int screen_pager(Console& con, int& index, int& pages, bool at_end,
                 const std::vector<bool>& page_starts) {
  if (at_end && pages < 2) {
    hit_any_key_menu(con);
    return 1;
  }
  // The names of the keys to press: PgUp and PgDn trade codes when the
  // configuration inverts them.
  const bool inverted = con.kbd.invert_pages != 0;
  const char* prev_name = inverted ? "PgDn" : "PgUp";
  const char* next_name = inverted ? "PgUp" : "PgDn";
  std::string text = at_end       ? "---End: "
                     : pages >= 2 ? std::string("---") + prev_name + "/"
                                  : "---Top: ";
  text += at_end ? prev_name : next_name;
  text += " or Q for menu---";
  int role = con.scr.current_role;
  scr_goto(con, 0, con.scr.rows - 1);
  scr_role(con, 1);
  scr_puts(con, text);
  scr_role(con, role);
  for (;;) {
    int key = pager_key(con, get_key(con));
    if (key == kKeyEscape || key == 'Q' || key == 'q') return 1;
    if (key == kKeyHome) {
      pages = 0;
      index = 0;
      return 0;
    }
    if (key == kKeyPgDn && !at_end) return 0;
    if (key == kKeyPgUp && pages >= 2) {
      // Back over the start of this page to the start of the one before.
      int i = std::min(index, static_cast<int>(page_starts.size())) - 1;
      for (int marks = 0; i >= 0; --i)
        if (page_starts[static_cast<size_t>(i)] && ++marks == 2) break;
      index = std::max(i, 0);
      pages -= 2;
      return 0;
    }
  }
}

}  // namespace dv
