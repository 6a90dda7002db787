// Keyboard state: the 19-byte type-ahead, the user-break flag, the mouse
// accumulators, the macros and the keyboard settings.
#pragma once
#include <array>
#include <csignal>
#include <cstdint>
#include <string>

namespace dv {

// Key codes: an ordinary key is its character; an extended key has 0 in the
// low byte and the scan code in the high byte.
enum Key : int {
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyF1 = 0x3B00,
  kKeyF2 = 0x3C00,
  kKeyF3 = 0x3D00,
  kKeyF4 = 0x3E00,
  kKeyF5 = 0x3F00,
  kKeyF6 = 0x4000,
  kKeyF7 = 0x4100,
  kKeyF8 = 0x4200,
  kKeyF9 = 0x4300,
  kKeyF10 = 0x4400,
  kKeyHome = 0x4700,
  kKeyUp = 0x4800,
  kKeyPgUp = 0x4900,
  kKeyLeft = 0x4B00,
  kKeyRight = 0x4D00,
  kKeyEnd = 0x4F00,
  kKeyDown = 0x5000,
  kKeyPgDn = 0x5100,
  kKeyIns = 0x5200,
  kKeyDel = 0x5300,
  kKeyShiftF1 = 0x5400,
  kKeyAltF1 = 0x6800,
  kKeyCtrlLeft = 0x7300,
  kKeyCtrlRight = 0x7400,
  kKeyCtrlEnd = 0x7500,
};

// Alt+letter: the scan code of the letter key in the high byte.
int alt_key(char letter);

struct KeyboardState {
  std::array<uint8_t, 19> typeahead{};
  int typeahead_count = 0;
  // Set by Ctrl-C and by an outside interrupt (from its signal handler).
  volatile sig_atomic_t user_break = 0;
  bool mouse_initialised = false;
  int16_t mouse_dx = 0, mouse_dy = 0;
  std::array<std::string, 26> macros;  // Alt+A .. Alt+Z, at most 22 characters

  // Settings (the screen, keyboard and miscellaneous menu); their defaults
  // are in the configuration item table (set_config_defaults).
  int ibm_fkeys = 0;
  int bios_keyboard = 0;
  int invert_pages = 0;
  int use_mouse = 0;
  int mouse_sensitivity = 0;
};

}  // namespace dv
