// Keys: the type-ahead, the device reads, the mouse that stands in for
// Space, Enter and the arrows, the function-key and page-key remappings,
// the user-break flag and the 26 keyboard macros with their editor.
#include "console/keyboard.h"

#include "console/prompts.h"
#include "console/screen.h"

namespace dv {

namespace {

constexpr int kScanLeft = 0x4B, kScanRight = 0x4D, kScanUp = 0x48, kScanDown = 0x50;

void poll_break(Console& con) {
  if (con.os.device->take_break()) con.kbd.user_break = 1;
}

int take_typeahead(KeyboardState& k) {
  int b = k.typeahead[0];
  for (int i = 1; i < k.typeahead_count; ++i) k.typeahead[i - 1] = k.typeahead[i];
  --k.typeahead_count;
  return b;
}

// A key byte from the device, blocking. The program cannot go on without
// input, so input that has ended ends it.
int device_read(Console& con) {
  scr_show(con);
  int b = con.os.device->read_key_byte();
  poll_break(con);
  if (b == platform::kInputEnded) program_exit(con, 1);
  return b & 0xFF;
}

// Adds the motion to the accumulators; pushes an arrow key when a sum has
// gone far enough. True when a key was pushed.
bool mouse_motion(Console& con, int dx, int dy) {
  KeyboardState& k = con.kbd;
  k.mouse_dx = static_cast<int16_t>(k.mouse_dx + dx);
  k.mouse_dy = static_cast<int16_t>(k.mouse_dy + dy);
  // Unsigned comparisons, as the sums are 16-bit words.
  auto magnitude = [](int16_t v) {
    return static_cast<unsigned>(v < 0 ? -static_cast<int>(v) : v);
  };
  unsigned sens = static_cast<uint16_t>(k.mouse_sensitivity);
  int scan = 0;
  if (magnitude(k.mouse_dx) > 3 * sens) {
    scan = k.mouse_dx < 1 ? kScanLeft : kScanRight;
    k.mouse_dx = 0;
  } else if (magnitude(k.mouse_dy) > sens) {
    scan = k.mouse_dy < 1 ? kScanUp : kScanDown;
    k.mouse_dy = 0;
  } else {
    return false;
  }
  push_key(con, 0);
  push_key(con, scan);
  return true;
}

}  // namespace

int read_key_byte(Console& con) {
  KeyboardState& k = con.kbd;
  if (!con.os.device) program_exit(con, 1);
  for (;;) {
    poll_break(con);
    if (k.typeahead_count > 0) return take_typeahead(k);
    if (!k.use_mouse) return device_read(con);
    if (!k.mouse_initialised) {
      if (!con.os.device->enable_mouse(true)) {
        // Off first: the message itself waits for a key.
        k.use_mouse = 0;
        scr_message(con, "Mouse driver not installed", 0);
        continue;
      }
      k.mouse_initialised = true;
    }
    int b = con.os.device->poll_key_byte();
    if (b == platform::kInputEnded) program_exit(con, 1);
    if (b >= 0) return b & 0xFF;
    scr_show(con);
    // Blocks until the mouse or a key does something: an idle mouse costs
    // no CPU.
    platform::MouseReport m = con.os.device->wait_mouse(-1);
    if (m.left_presses > 0 || m.right_presses > 0) {
      // The driver would still hold the motion and the other button for the
      // next poll: keep them.
      k.mouse_dx = static_cast<int16_t>(k.mouse_dx + m.dx);
      k.mouse_dy = static_cast<int16_t>(k.mouse_dy + m.dy);
      if (m.left_presses == 0) return kKeyEnter;
      if (m.right_presses > 0) push_key(con, kKeyEnter);
      return kKeySpace;
    }
    mouse_motion(con, m.dx, m.dy);
  }
}

int get_key(Console& con) {
  // What each of F2..F9 becomes with the IBM layout.
  static constexpr int kIbmFkeys[8] = {kKeyF6, kKeyF2, kKeyF7, kKeyF3,
                                       kKeyF8, kKeyF4, kKeyF9, kKeyF5};
  int b = read_key_byte(con);
  int key = b != 0 ? b : read_key_byte(con) << 8;
  if (con.kbd.invert_pages && key == kKeyPgUp) return kKeyPgDn;
  if (con.kbd.invert_pages && key == kKeyPgDn) return kKeyPgUp;
  if (con.kbd.ibm_fkeys && key >= kKeyF2 && key <= kKeyF9 && (key & 0xFF) == 0)
    return kIbmFkeys[(key >> 8) - (kKeyF2 >> 8)];
  return key;
}

bool terminal_key(Console& con, int key) {
  constexpr int kCtrlL = 12, kCtrlZ = 26;
  if (key != kCtrlL && key != kCtrlZ) return false;
  if (platform::ConsoleDevice* dev = con.os.device) {
    if (key == kCtrlZ) dev->stop_job();
    dev->invalidate();
  }
  return true;
}

void push_key(Console& con, int byte) {
  KeyboardState& k = con.kbd;
  if (k.typeahead_count > 18) return;
  k.typeahead[static_cast<size_t>(k.typeahead_count++)] = static_cast<uint8_t>(byte);
}

void push_key_code(Console& con, int key) {
  if (key & 0xFF) {
    push_key(con, key & 0xFF);
  } else {
    push_key(con, 0);
    push_key(con, (key >> 8) & 0xFF);
  }
}

int macro_index(int key) {
  // Letters of the keys with scan codes 10h..32h; '.' is not a letter key.
  static constexpr char kLetters[] = "QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";
  if ((key & 0xFF) != 0) return -1;
  int scan = (key >> 8) & 0xFF;
  if (key >> 16 || scan < 0x10 || scan > 0x32) return -1;
  char c = kLetters[scan - 0x10];
  return c == '.' ? -1 : c - 'A';
}

const std::string& macro_text(const Console& con, int index) {
  static const std::string kNone;
  if (index < 0 || index >= 26) return kNone;
  return con.kbd.macros[static_cast<size_t>(index)];
}

namespace {

constexpr int kMacroLen = 22;

void draw_macro_field(Console& con, int i) {
  scr_goto(con, i / 9 * 26 + 4, i % 9 + 2);
  scr_field_hl(con, kMacroLen, con.kbd.macros[static_cast<size_t>(i)].c_str());
}

void draw_macro_screen(Console& con) {
  scr_clear(con);
  scr_goto(con, 22, 0);
  scr_put_hl(con, "Keyboard macros (with Alt key)");
  for (int i = 0; i < 26; ++i) {
    scr_goto(con, i / 9 * 26, i % 9 + 2);
    const char cell[] = {' ', static_cast<char>('A' + i), ':', ' ', 0};
    scr_puts(con, cell);
    draw_macro_field(con, i);
  }
  scr_goto(con, 1, 12);
  scr_puts(con, "Hit Alt+key to be changed, or any other to continue: ");
}

}  // namespace

int edit_macros(Console& con, int mode) {
  if (mode == 0) {
    for (auto& m : con.kbd.macros) m.clear();
    return 0;
  }
  draw_macro_screen(con);
  bool changed = false;
  for (;;) {
    int i = macro_index(get_key(con));
    if (i < 0) break;
    std::string& macro = con.kbd.macros[static_cast<size_t>(i)];
    scr_goto(con, 1, 14);
    scr_say(con, con.scr.dos_prompts,
            {"Enter string for Alt-", std::string(1, static_cast<char>('A' + i)), ": "});
    scr_clear_eol(con);
    std::optional<std::string> text = getname(con, kMacroLen, false, macro);
    if (text || !con.prm.esc_aborted) {
      std::string now = text.value_or("");
      changed |= now != macro;
      macro = now;
    }
    draw_macro_field(con, i);
    scr_clear_rows(con, 13, con.scr.rows - 1);
    scr_goto(con, 54, 12);
  }
  if (changed) {
    scr_clear_rows(con, 14, 14);
    scr_say(con, con.scr.dos_prompts, {"Save configuration file (Y/N)? "});
    if (ask_yes_no(con, -1) == 1 && con.save_config) con.save_config(con);
  }
  return 0;
}

}  // namespace dv
