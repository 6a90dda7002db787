// The key decoder: raw bytes from a terminal (xterm, tmux/screen, the Linux
// console) become DOS key bytes and mouse reports. It does no I/O and takes
// the time as an input, so the terminal device and the tests drive it alike.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace dv::platform {

// How long a lone ESC (or a sequence cut short) waits for the rest before it
// counts as typed: people type slower than terminals send sequences.
constexpr int kEscapeWaitMs = 50;

// Mouse cells in mickeys, as the mouse driver counts them in text mode (one
// cell is 8 x 8 pixels; 8 mickeys per 8 pixels across, 16 down).
constexpr int kMickeysPerColumn = 8;
constexpr int kMickeysPerRow = 16;

// The scan code of a letter key (either case), or 0 for any other character.
int letter_scan_code(char letter);

class KeyDecoder {
 public:
  // Input from a pipe or file ends its lines with LF; with `lf_is_enter`
  // LF gives Enter (13) as CR does. A terminal in raw mode sends CR.
  explicit KeyDecoder(bool lf_is_enter = false) : lf_is_enter_(lf_is_enter) {}

  // Adds bytes read at `now_ms` and decodes every complete sequence.
  void feed(std::string_view bytes, int64_t now_ms);
  // Milliseconds the caller should wait for more bytes before calling
  // expire(); -1 when nothing incomplete is held.
  int wait_ms(int64_t now_ms) const;
  // Settles what is held once its wait is over (or at once with `force`, for
  // input that has ended): a lone ESC is Escape, ESC [ and ESC O are Alt+[
  // and Alt+O, anything else cut short is dropped.
  void expire(int64_t now_ms, bool force = false);

  bool has_key() const { return !keys_.empty(); }
  // The next DOS key byte, or kNoKey. An extended key is two bytes: 0, scan.
  int next_key_byte();

  // Mouse reports seen since the last take_mouse().
  bool has_mouse() const { return mouse_seen_; }
  MouseReport take_mouse();

 private:
  size_t decode_one(std::string_view b);
  size_t decode_escape(std::string_view b);
  size_t decode_csi(std::string_view b);
  size_t decode_ss3(std::string_view b);
  size_t decode_utf8(std::string_view b);
  void mouse_event(int button_bits, int x, int y, bool release);
  void emit(int byte) { keys_.push_back(static_cast<uint8_t>(byte)); }
  void emit_scan(int scan) {
    emit(0);
    emit(scan);
  }

  bool lf_is_enter_;
  std::string held_;        // an incomplete sequence
  int64_t held_since_ = 0;  // when its last byte arrived
  std::deque<uint8_t> keys_;
  MouseReport mouse_;
  bool mouse_seen_ = false;
  int mouse_x_ = -1, mouse_y_ = -1;  // last cell reported, -1 before any
};

}  // namespace dv::platform
