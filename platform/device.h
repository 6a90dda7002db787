// The console device: what stands in for DOS console I/O, the BIOS keyboard,
// video memory and the mouse driver. The real one drives a Linux terminal
// (platform/terminal.h); tests use a fake (tests/support/fake_device.h).
#pragma once
#include <csignal>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dv::platform {

// One text cell as video memory holds it: a code page 437 character and its
// attribute byte (low nibble foreground, high nibble background).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The video buffer of the direct screen methods: rows x columns cells, row
// major, and the hardware cursor.
struct VideoBuffer {
  int rows = 25;
  int columns = 80;
  std::vector<Cell> cells = std::vector<Cell>(25 * 80);
  int cursor_row = 0;
  int cursor_col = 0;
  // The attribute text written after this frame is drawn in (-1: none);
  // the DOS method keeps writing in it after a redraw.
  int text_attr = -1;
  void resize(int r, int c) {
    rows = r;
    columns = c;
    cells.assign(static_cast<size_t>(r) * static_cast<size_t>(c), Cell{});
  }
  Cell& at(int r, int c) { return cells[static_cast<size_t>(r) * columns + c]; }
  const Cell& at(int r, int c) const { return cells[static_cast<size_t>(r) * columns + c]; }
};

// What the mouse did since the previous report: button presses and the
// motion counters in mickeys, as the mouse driver gives them.
struct MouseReport {
  int left_presses = 0;
  int right_presses = 0;
  int dx = 0;
  int dy = 0;
};

// Key bytes as DOS gives them: an ordinary key is its character; an
// extended key is 0 followed by the scan code.
constexpr int kInputEnded = -1;  // standard input closed or the terminal gone
constexpr int kNoKey = -2;       // nothing waiting (poll only)

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Writes bytes to standard output as DOS would (the DOS screen method,
  // the alert, text printed before the screen is set up). Code page 437.
  virtual void write_stdout(std::string_view bytes) = 0;
  // Shows the video buffer of a direct method (only changed cells need be
  // drawn). Called each time the program waits for a key.
  virtual void present(const VideoBuffer& video) = 0;
  // The DOS method before a key wait: what write_stdout sent since drew
  // `grid`. Shows it as written when the terminal can; otherwise (a
  // terminal smaller than the grid, a redraw that is due) draws the grid
  // itself, clipped, as present does.
  virtual void present_written(const VideoBuffer& grid) { (void)grid; }
  // Sends what is collected for the terminal now (output is otherwise held
  // until the program waits, so that one update is one write).
  virtual void flush() {}
  // The next frame is drawn whole (Ctrl-L: the screen may hold anything).
  virtual void invalidate() {}
  // Stops the program as the job-control stop key does (terminal given
  // back first); returns once it is continued, the terminal taken again
  // and a whole redraw due. Does nothing where nothing could resume it.
  virtual void stop_job() {}
  // Blocks until a key byte is there; kInputEnded when input has ended.
  virtual int read_key_byte() = 0;
  // A key byte if one is waiting, else kNoKey (or kInputEnded).
  virtual int poll_key_byte() = 0;
  // Switches mouse reporting; false when no mouse can be had.
  virtual bool enable_mouse(bool on) = 0;
  // Presses and motion since the last call. Blocks at most timeout_ms (no
  // limit when negative) for either a mouse event or a key byte (which
  // stays queued), or until input ends.
  virtual MouseReport wait_mouse(int timeout_ms) = 0;
  // True once if an outside interrupt (SIGINT) arrived since the last call.
  virtual bool take_break() = 0;
  // From now on an outside interrupt sets *flag at once (and take_break
  // stays false), so that long work that tests the flag stops without
  // reading keys. Null goes back to take_break.
  virtual void watch_break(volatile sig_atomic_t* flag) { (void)flag; }
  // With `on`, SIGTERM, SIGHUP and the end of input (end of file, a read
  // error) do not end the program at once: they set the break flag, input
  // ends, and the program ends at its next safe point (a key wait, the
  // wait for a child) through program_exit, which first saves what must
  // not be lost. Should it reach none in time, the signal ends it anyway.
  virtual void defer_termination(bool on) { (void)on; }
  // The deferred SIGTERM or SIGHUP that is ending the program (SIGHUP for
  // input that has ended), or 0.
  virtual int termination_signal() { return 0; }
  // A descriptor that becomes readable, and stays so, once a deferred
  // termination has begun: the long waits outside key reads poll it. -1
  // when there is none.
  virtual int termination_wake_fd() { return -1; }
  // Around the rescue at a safe point: the time bound of the termination
  // does not run while it is written, and starts again after it.
  virtual void rescue_running(bool on) { (void)on; }
  // Gives the terminal back to the shell (exit, "Push to DOS") and takes it
  // again afterwards.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // The terminal's size in cells (rows, columns).
  virtual void size(int& rows, int& columns) = 0;
  // True when standard output is a terminal: the screen detection then
  // chooses a direct method with colour.
  virtual bool is_terminal() { return false; }
};

}  // namespace dv::platform
