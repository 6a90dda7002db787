// The console device of a real Linux terminal: raw mode and the alternate
// screen while the program runs (given back on every way out), the video
// buffer drawn with ANSI sequences, keys and mouse through the key decoder.
#pragma once
#include <termios.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/keydecode.h"

namespace dv::platform {

// True when standard output is a terminal.
bool stdout_is_terminal();

// The device start-up code installs: standard input and output of the
// process. Only one may exist at a time.
std::unique_ptr<ConsoleDevice> make_terminal_device();

// Contract beyond ConsoleDevice:
// - Taking the terminal: raw mode without signals (Ctrl+C is the key 3,
//   Ctrl+S and Ctrl+Z are keys too), output processing kept (LF starts a new
//   line), the alternate screen. suspend(), the destructor, exit() and the
//   signals SIGTERM, SIGHUP and SIGQUIT (and crashes not caught elsewhere)
//   give it back; the signals then end the program as they would have.
//   With defer_termination, SIGTERM, SIGHUP and input that has ended are
//   one event: the break flag is set, key reads give kInputEnded, the wake
//   descriptor becomes readable, so that the program ends through
//   program_exit at its next safe point; SIGALRM ends it by the signal
//   should it reach none within the bound (ten seconds unless set), which
//   does not run while the rescue is written and starts again after it.
//   SIGINT from outside sets the break flag; SIGTSTP gives the terminal
//   back and stops the program (unless inherited as ignored), which takes
//   the terminal again and redraws when continued; SIGWINCH redraws at the
//   new size; SIGCONT takes the terminal modes again.
// - Output is held and written once at each key wait (or when held for
//   long); a terminal smaller than the screen gets it clipped with a note
//   in its last row.
// - Standard input that is not a terminal is read as a plain byte stream
//   (LF is Enter); standard output that is not a terminal gets no mode
//   sequences.
// - Reading blocks in poll() and read(); only the pause after an ESC uses a
//   timeout. Input that has ended (end of file, a read error, hang-up) gives
//   kInputEnded at once and from then on.
// - Mouse reporting uses the xterm any-motion mode with SGR reports (and
//   the X10 form from terminals without it).
class TerminalDevice : public ConsoleDevice {
 public:
  TerminalDevice(int in_fd = 0, int out_fd = 1);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void write_stdout(std::string_view bytes) override;
  void present(const VideoBuffer& video) override;
  void present_written(const VideoBuffer& grid) override;
  void flush() override;
  void invalidate() override;
  void stop_job() override;
  int read_key_byte() override;
  int poll_key_byte() override;
  bool enable_mouse(bool on) override;
  MouseReport wait_mouse(int timeout_ms) override;
  bool take_break() override;
  void watch_break(volatile sig_atomic_t* flag) override;
  void defer_termination(bool on) override;
  int termination_signal() override;
  int termination_wake_fd() override;
  void rescue_running(bool on) override;
  // The time bound of a deferred termination, in milliseconds (tests make
  // it short); the device's end sets it back.
  static void set_termination_bound(int ms);
  void suspend() override;
  void resume() override;
  void size(int& rows, int& columns) override;
  bool is_terminal() override { return out_tty_; }
  // The write(2) calls made on the terminal so far.
  long write_calls() const { return write_calls_; }

 private:
  void set_raw_modes();
  void take_terminal();
  void enter_screen();
  void give_back_terminal();
  // Draws a frame (changed cells only, clipped, with the size note on a
  // small terminal) together with the held output, in one write.
  void draw(const VideoBuffer& video);
  void hold(std::string_view bytes);
  void flush_if_due();
  // Waits at most timeout_ms (-1: no limit, besides the ESC pause) for
  // input and decodes what arrives.
  void wait_input(int timeout_ms);
  void read_available();
  void handle_signals();
  void redraw_if_pending();
  void update_size();
  void write_all(std::string_view bytes);
  // kInputEnded, and with deferral the start of the termination.
  int input_end();

  int in_fd_, out_fd_;
  bool in_tty_ = false, out_tty_ = false;
  bool have_termios_ = false;
  struct termios saved_ {};
  bool active_ = false;
  bool ended_ = false;
  bool out_gone_ = false;
  bool mouse_on_ = false;
  KeyDecoder decoder_;
  int term_rows_ = 25, term_columns_ = 80;
  // The frame on the terminal, for drawing changed cells only.
  VideoBuffer shown_;
  bool shown_valid_ = false;    // the terminal shows shown_ (else: draw all)
  bool frame_is_last_ = false;  // nothing was written since shown_ was drawn
  bool redraw_pending_ = false;
  VideoBuffer last_;  // the frame or grid last given, for redraws
  // Output held until the next key wait (one update, one write).
  std::string pending_;
  int64_t pending_since_ = 0;
  std::atomic<long> write_calls_{0};
  // The DOS method: the terminal shows what was written as text, and
  // stream_ok_ says that text still lands on the grid it drew (not after a
  // resize, a stop or on a terminal too small for it).
  bool dos_mode_ = false;
  bool stream_ok_ = true;
};

}  // namespace dv::platform
