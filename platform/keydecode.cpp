// Terminal input bytes to DOS key bytes. The escape sequences go through two
// tables (by final letter, by number before '~') into named keys, and one
// table gives each named key's scan code plain, with Shift, Ctrl and Alt.
#include "platform/keydecode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "platform/cp437.h"

namespace dv::platform {
namespace {

// Longest escape sequence kept while waiting for its end; anything longer is
// noise and is dropped.
constexpr size_t kMaxSequence = 32;

enum Named : int {
  kNone = -1,
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

// Scan codes of the named keys as the enhanced keyboard gives them.
struct Scans {
  uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<Scans, 22> kScans = {{
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71},  // F1..F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
}};

enum Mod { kPlain, kShift, kCtrl, kAlt };

// A named key with the modifier it carries by itself (rxvt-style finals and
// the Linux console's shifted function keys).
struct Keyed {
  Named key;
  Mod mod;
};

// ESC [ ... <final> and ESC O ... <final>.
Keyed by_final(char f) {
  switch (f) {
    case 'A':
      return {kUp, kPlain};
    case 'B':
      return {kDown, kPlain};
    case 'C':
      return {kRight, kPlain};
    case 'D':
      return {kLeft, kPlain};
    case 'H':
      return {kHome, kPlain};
    case 'F':
      return {kEnd, kPlain};
    case 'P':
      return {kF1, kPlain};
    case 'Q':
      return {kF2, kPlain};
    case 'R':
      return {kF3, kPlain};
    case 'S':
      return {kF4, kPlain};
    default:
      return {kNone, kPlain};
  }
}

// ESC [ n ~ : xterm, tmux and the Linux console (1/4 Home/End), rxvt (7/8),
// old xterm F1..F4 (11..14). The Linux console sends Shift+F1/F2 as 23/24,
// which xterm uses for F11/F12; the xterm meaning wins.
Keyed by_number(int n) {
  static constexpr Named kLow[] = {kNone, kHome, kIns, kDel, kEnd, kPgUp, kPgDn, kHome, kEnd};
  if (n >= 1 && n <= 8) return {kLow[n], kPlain};
  if (n >= 11 && n <= 15) return {static_cast<Named>(kF1 + n - 11), kPlain};
  if (n >= 17 && n <= 21) return {static_cast<Named>(kF6 + n - 17), kPlain};
  if (n == 23) return {kF11, kPlain};
  if (n == 24) return {kF12, kPlain};
  static constexpr Named kShifted[] = {kF3, kF4, kNone, kF5, kF6, kNone, kF7, kF8, kF9, kF10};
  if (n >= 25 && n <= 34) return {kShifted[n - 25], kShift};
  return {kNone, kPlain};
}

// One more decimal digit of a sequence's number, held at 9999 so that a
// terminal (or anyone writing to it) sending endless digits cannot overflow it.
void add_digit(int& value, char digit) { value = std::min(value * 10 + (digit - '0'), 9999); }

// The xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
Mod xterm_mod(int param) {
  int m = param > 1 ? param - 1 : 0;
  if (m & 4) return kCtrl;
  if (m & (2 | 8)) return kAlt;
  if (m & 1) return kShift;
  return kPlain;
}

int scan_of(Named key, Mod mod) {
  const Scans& s = kScans[static_cast<size_t>(key)];
  switch (mod) {
    case kShift:
      return s.shift;
    case kCtrl:
      return s.ctrl;
    case kAlt:
      return s.alt;
    default:
      return s.plain;
  }
}

// Alt with a digit row key: 1..9, 0, '-', '='.
int alt_digit_scan(char c) {
  if (c >= '1' && c <= '9') return 0x78 + (c - '1');
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  return 0;
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot
// start one.
size_t utf8_length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

int letter_scan_code(char letter) {
  // Scan codes of the letter keys A..Z.
  static constexpr uint8_t kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (i < 0 || i >= 26) return 0;
  return kScan[i];
}

void KeyDecoder::feed(std::string_view bytes, int64_t now_ms) {
  if (bytes.empty()) return;
  held_.append(bytes);
  held_since_ = now_ms;
  size_t pos = 0;
  while (pos < held_.size()) {
    size_t used = decode_one(std::string_view(held_).substr(pos));
    if (used == 0) break;  // incomplete: wait for more
    pos += used;
  }
  held_.erase(0, pos);
  if (held_.size() > kMaxSequence) held_.clear();
}

int KeyDecoder::wait_ms(int64_t now_ms) const {
  if (held_.empty()) return -1;
  int64_t left = held_since_ + kEscapeWaitMs - now_ms;
  return left > 0 ? static_cast<int>(left) : 0;
}

void KeyDecoder::expire(int64_t now_ms, bool force) {
  if (held_.empty() || (!force && wait_ms(now_ms) > 0)) return;
  std::string rest;
  rest.swap(held_);
  if (rest == "\x1b") {
    emit(27);
  } else if (rest == "\x1b[") {
    emit_scan(0x1A);
  } else if (rest == "\x1bO") {
    emit_scan(letter_scan_code('O'));
  }
  // Anything else cut short (a truncated sequence, half a UTF-8
  // character) is dropped rather than typed as text.
}

int KeyDecoder::next_key_byte() {
  if (keys_.empty()) return kNoKey;
  int b = keys_.front();
  keys_.pop_front();
  return b;
}

MouseReport KeyDecoder::take_mouse() {
  MouseReport m = mouse_;
  mouse_ = {};
  mouse_seen_ = false;
  return m;
}

size_t KeyDecoder::decode_one(std::string_view b) {
  auto c = static_cast<uint8_t>(b[0]);
  if (c == 0x1B) return decode_escape(b);
  if (c >= 0x80) return decode_utf8(b);
  if (c == 0x7F) {
    emit(8);  // terminals send DEL for Backspace
  } else if (c == 0) {
    emit_scan(3);  // Ctrl+@: a lone 0 would start an extended key
  } else if (c == '\n' && lf_is_enter_) {
    emit(13);
  } else {
    emit(c);
  }
  return 1;
}

size_t KeyDecoder::decode_escape(std::string_view b) {
  if (b.size() < 2) return 0;
  char c = b[1];
  if (c == '[') return decode_csi(b);
  if (c == 'O') return decode_ss3(b);
  if (int scan = letter_scan_code(c)) {
    emit_scan(scan);
    return 2;
  }
  if (int scan = alt_digit_scan(c)) {
    emit_scan(scan);
    return 2;
  }
  // Escape typed before some other key: both count.
  emit(27);
  return 1;
}

size_t KeyDecoder::decode_csi(std::string_view b) {
  if (b.size() < 3) return 0;
  if (b[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (b.size() < 4) return 0;
    if (b[3] >= 'A' && b[3] <= 'E') emit_scan(kScans[static_cast<size_t>(kF1 + b[3] - 'A')].plain);
    return 4;
  }
  if (b[2] == 'M') {  // X10 mouse: ESC [ M b x y, each plus 32
    if (b.size() < 6) return 0;
    int bits = static_cast<uint8_t>(b[3]) - 32;
    int x = static_cast<uint8_t>(b[4]) - 32;
    int y = static_cast<uint8_t>(b[5]) - 32;
    if (bits >= 0 && x > 0 && y > 0) mouse_event(bits, x, y, (bits & 3) == 3);
    return 6;
  }
  size_t i = 2;
  char prefix = 0;
  if (b[i] >= 0x3C && b[i] <= 0x3F) prefix = b[i++];
  std::vector<int> params{0};
  bool have_param = false;
  for (;; ++i) {
    if (i >= b.size()) return 0;
    auto ch = static_cast<uint8_t>(b[i]);
    if (ch >= '0' && ch <= '9') {
      add_digit(params.back(), ch);
      have_param = true;
    } else if (ch == ';' || ch == ':') {
      params.push_back(0);
    } else if (ch == '$' || (ch >= 0x40 && ch <= 0x7E)) {
      break;  // '$' ends rxvt's shifted keys
    } else if (ch >= 0x20 && ch <= 0x3F) {
      // other intermediates: ignored
    } else {
      return i;  // a control byte breaks the sequence: drop what came before
    }
  }
  char final = b[i];
  size_t used = i + 1;
  if (prefix == '<') {  // SGR mouse: ESC [ < b ; x ; y M (press, motion) or m
    if ((final == 'M' || final == 'm') && params.size() == 3)
      mouse_event(params[0], params[1], params[2], final == 'm');
    return used;
  }
  if (prefix) return used;
  int mod_param = params.size() >= 2 ? params[1] : 1;
  Keyed k{kNone, kPlain};
  Mod mod = xterm_mod(mod_param);
  switch (final) {
    case '~':
      k = by_number(params[0]);
      break;
    case '^':
      k = by_number(params[0]);
      mod = kCtrl;
      break;  // rxvt Ctrl
    case '@':
      k = by_number(params[0]);
      mod = kCtrl;
      break;  // rxvt Ctrl+Shift
    case '$':
      k = by_number(params[0]);
      mod = kShift;
      break;  // rxvt Shift
    case 'Z':
      emit_scan(0x0F);
      return used;  // Shift+Tab
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Shift+arrows
      k = by_final(static_cast<char>(final - 'a' + 'A'));
      break;
    default:
      if (!have_param || params[0] == 1) k = by_final(final);
      break;
  }
  if (k.key == kNone) return used;
  if (k.mod != kPlain) mod = k.mod;
  emit_scan(scan_of(k.key, mod));
  return used;
}

size_t KeyDecoder::decode_ss3(std::string_view b) {
  if (b.size() < 3) return 0;
  size_t i = 2;
  int mod_param = 0;
  while (i < b.size() && b[i] >= '0' && b[i] <= '9') add_digit(mod_param, b[i++]);
  if (i >= b.size()) return 0;
  char final = b[i];
  Keyed k = by_final(final);
  Mod mod = xterm_mod(mod_param);
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl+arrows
    k = by_final(static_cast<char>(final - 'a' + 'A'));
    mod = kCtrl;
  } else if (final == 'M') {  // keypad Enter
    emit(13);
    return i + 1;
  }
  if (k.key == kNone) {
    if (i == 2 && !std::isalpha(static_cast<unsigned char>(final))) {
      emit_scan(letter_scan_code('O'));  // Alt+O, then the byte on its own
      return 2;
    }
    return i + 1;
  }
  emit_scan(scan_of(k.key, mod));
  return i + 1;
}

size_t KeyDecoder::decode_utf8(std::string_view b) {
  size_t len = utf8_length(static_cast<uint8_t>(b[0]));
  if (len == 0) return 1;  // stray byte
  for (size_t i = 1; i < len; ++i) {
    if (i >= b.size()) return 0;
    if ((static_cast<uint8_t>(b[i]) & 0xC0) != 0x80) return i;  // broken: drop it
  }
  bool lossy = false;
  std::string cp = utf8_to_cp437(b.substr(0, len), '?', &lossy);
  // A character the code page lacks cannot be typed.
  if (!lossy && cp.size() == 1) emit(static_cast<uint8_t>(cp[0]));
  return len;
}

void KeyDecoder::mouse_event(int bits, int x, int y, bool release) {
  if (bits & 64) return;  // wheel: the mouse driver has none
  if (mouse_x_ >= 0) {
    mouse_.dx += (x - mouse_x_) * kMickeysPerColumn;
    mouse_.dy += (y - mouse_y_) * kMickeysPerRow;
  }
  mouse_x_ = x;
  mouse_y_ = y;
  if (!release && !(bits & 32)) {
    if ((bits & 3) == 0) ++mouse_.left_presses;
    if ((bits & 3) == 2) ++mouse_.right_presses;
  }
  mouse_seen_ = true;
}

}  // namespace dv::platform
