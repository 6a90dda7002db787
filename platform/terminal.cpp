// The real terminal: termios raw mode, the alternate screen, signal and exit
// handling that always give the terminal back, drawing the video buffer as
// ANSI text, and key input through poll()/read() and the key decoder.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/fd.h"
#include "platform/signal_cleanup.h"

namespace dv::platform {
namespace {

// What a signal handler needs to give the terminal back. Signal handlers can
// reach nothing but statics, so this is the one piece of process-wide state
// of the device; it only mirrors the live device.
struct Restore {
  volatile sig_atomic_t active = 0;
  int in_fd = 0;
  int out_fd = 1;
  bool have_termios = false;
  bool out_tty = false;
  struct termios termios_saved {};
};
Restore g_restore;
volatile sig_atomic_t g_break = 0;
// The flag an outside interrupt sets directly, when the program gave one.
volatile sig_atomic_t* volatile g_break_flag = nullptr;
// SIGTERM/SIGHUP (and input that has ended) end the program at its next
// safe point (g_terminate holds the signal), unless it is still running
// g_bound_ms later. The wake pipe becomes readable then and stays so, for
// the waits that are safe points to poll.
volatile sig_atomic_t g_defer = 0;
volatile sig_atomic_t g_terminate = 0;
constexpr int kDefaultBoundMs = 10000;
int g_bound_ms = kDefaultBoundMs;
int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
// Set when a job-control stop gave the terminal back; the device takes it
// again at its next look at the signals.
volatile sig_atomic_t g_stopped = 0;
bool g_exit_registered = false;

// Mouse off, colours reset, cursor shown, main screen back.
constexpr char kLeaveScreen[] = "\033[?1006l\033[?1003l\033[?1000l\033[0m\033[?25h\033[?1049l";
constexpr char kEnterScreen[] = "\033[?1049h\033[H\033[2J";
constexpr char kMouseOn[] = "\033[?1000h\033[?1003h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1003l\033[?1000l";

// Async-signal-safe: write() and tcsetattr() only.
void restore_terminal_now() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  if (g_restore.out_tty) {
    ssize_t ignored = write(g_restore.out_fd, kLeaveScreen, sizeof kLeaveScreen - 1);
    (void)ignored;
  }
  if (g_restore.have_termios) tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.termios_saved);
}

void restore_at_exit() { restore_terminal_now(); }

// Signals that end the program: give the terminal back, then end as the
// signal would have ended it.
void on_fatal_signal(int sig) {
  restore_terminal_now();
  remove_registered_files();
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_interrupt(int) {
  if (volatile sig_atomic_t* flag = g_break_flag)
    *flag = 1;
  else
    g_break = 1;
}

// Async-signal-safe: setitimer() only. 0 stops the bound.
void set_bound_timer(int ms) {
  itimerval t{};
  t.it_value.tv_sec = ms / 1000;
  t.it_value.tv_usec = (ms % 1000) * 1000;
  setitimer(ITIMER_REAL, &t, nullptr);
}

// The start of a deferred termination: the long work stops (the break
// flag), the waits wake, and the time bound runs. A repeat changes nothing.
void begin_termination(int sig) {
  if (g_terminate) return;
  g_terminate = sig;
  on_interrupt(SIGINT);
  if (g_wake[1] >= 0) {
    ssize_t ignored = write(g_wake[1], "x", 1);
    (void)ignored;
  }
  set_bound_timer(g_bound_ms);
}

// SIGTERM and SIGHUP: with deferral on, the program ends at its next safe
// point, through its rescue.
void on_terminate(int sig) {
  if (!g_defer) {
    on_fatal_signal(sig);
    return;
  }
  begin_termination(sig);
}

// The program did not get to its end in time: the signal ends it now.
void on_rescue_timeout(int) { on_fatal_signal(g_terminate ? g_terminate : SIGTERM); }
void on_resize(int) { g_resized = 1; }
void on_continue(int) { g_continued = 1; }

// SIGTSTP (from outside, or raised for the Ctrl+Z key): give the terminal
// back, stop as the default action would, and catch the next stop again
// once continued. While the terminal is lent to a child (the command
// processor) the stop is the child's business and this process goes on.
void on_stop(int sig) {
  if (!g_restore.active) return;
  int saved_errno = errno;
  restore_terminal_now();
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);  // stopped here until continued
  sigprocmask(SIG_BLOCK, &set, nullptr);
  sigaction(sig, &mine, nullptr);
  g_stopped = 1;
  errno = saved_errno;
}
// Caught rather than ignored, so that a program started from here (the
// command processor) gets the default action back on exec.
void on_nothing(int) {}

struct Handled {
  int sig;
  void (*handler)(int);
  bool keep_ignored;  // an inherited SIG_IGN stays (nohup, background jobs)
  bool keep_caught;   // a handler installed by someone else stays (sanitizers)
};
constexpr Handled kSignals[] = {
    {SIGTERM, on_terminate, false, false},
    {SIGHUP, on_terminate, true, false},
    {SIGALRM, on_rescue_timeout, false, false},
    {SIGQUIT, on_fatal_signal, true, false},
    {SIGINT, on_interrupt, true, false},
    {SIGWINCH, on_resize, false, false},
    {SIGCONT, on_continue, false, false},
    // A closed output is a write error, not death with the terminal left raw.
    {SIGTSTP, on_stop, true, false},
    {SIGPIPE, on_nothing, true, false},
    {SIGSEGV, on_fatal_signal, false, true},
    {SIGBUS, on_fatal_signal, false, true},
    {SIGFPE, on_fatal_signal, false, true},
    {SIGILL, on_fatal_signal, false, true},
    {SIGABRT, on_fatal_signal, false, true},
};
struct sigaction g_previous[std::size(kSignals)];

void install_signals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    const Handled& h = kSignals[i];
    sigaction(h.sig, nullptr, &g_previous[i]);
    bool ignored = !(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN;
    bool caught = (g_previous[i].sa_flags & SA_SIGINFO) ||
                  (g_previous[i].sa_handler != SIG_DFL && g_previous[i].sa_handler != SIG_IGN);
    if ((h.keep_ignored && ignored) || (h.keep_caught && caught)) continue;
    struct sigaction sa {};
    sa.sa_handler = h.handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a waiting poll() wakes up to look
    sigaction(h.sig, &sa, nullptr);
  }
}

void open_wake_pipe() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
}

void remove_signals() {
  for (size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i].sig, &g_previous[i], nullptr);
}

// Standard descriptors that are closed get /dev/null, so that a file the
// program opens later can never take their place.
void fill_closed_descriptor(int fd, int flags) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  Fd null(open("/dev/null", flags));
  if (null.get() == fd)
    null.release();  // it took the closed place itself
  else if (null.valid())
    dup2(null.get(), fd);
}

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The ANSI colour of an IBM colour number (blue, green and red bits).
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

void append_attribute(std::string& out, uint8_t attr) {
  // Intensity as bold and the bright colour, for terminals that show only one.
  out += (attr & 0x08) ? "\033[0;1;9" : "\033[0;3";
  out += kAnsiDigit[attr & 7];
  out += ";4";
  out += kAnsiDigit[(attr >> 4) & 7];
  if (attr & 0x80) out += ";5";  // the adapter's blink bit
  out += 'm';
}

void append_cursor(std::string& out, int row, int col) {
  out += "\033[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(col + 1);
  out += 'H';
}

// Output held longer than this, or more of it, goes out without waiting
// for the next key wait, so that long work still shows its progress.
constexpr int64_t kHoldMs = 40;
constexpr size_t kHoldBytes = 64 * 1024;
// Shown over the last visible row of a terminal too small for the screen.
constexpr uint8_t kNoteAttr = 0x70;

std::string size_note(int rows, int columns) {
  return "Terminal smaller than " + std::to_string(columns) + " x " + std::to_string(rows) +
         ": enlarge it to see the whole screen";
}

}  // namespace

bool stdout_is_terminal() { return isatty(1) == 1; }

std::unique_ptr<ConsoleDevice> make_terminal_device() { return std::make_unique<TerminalDevice>(); }

TerminalDevice::TerminalDevice(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  fill_closed_descriptor(0, O_RDONLY);
  fill_closed_descriptor(1, O_WRONLY);
  fill_closed_descriptor(2, O_WRONLY);
  in_tty_ = isatty(in_fd_) == 1;
  out_tty_ = isatty(out_fd_) == 1;
  decoder_ = KeyDecoder(!in_tty_);
  have_termios_ = in_tty_ && tcgetattr(in_fd_, &saved_) == 0;
  g_restore.in_fd = in_fd_;
  g_restore.out_fd = out_fd_;
  g_restore.have_termios = have_termios_;
  g_restore.out_tty = out_tty_;
  g_restore.termios_saved = saved_;
  open_wake_pipe();
  install_signals();
  if (!g_exit_registered) {
    std::atexit(restore_at_exit);
    g_exit_registered = true;
  }
  update_size();
  take_terminal();
}

TerminalDevice::~TerminalDevice() {
  give_back_terminal();
  remove_signals();
  // What the program asked of the signals ends with the device.
  g_break_flag = nullptr;
  set_bound_timer(0);
  g_defer = 0;
  g_terminate = 0;
  g_bound_ms = kDefaultBoundMs;
  // A wake left in the pipe would wake the next device's waits.
  char drain[16];
  while (g_wake[0] >= 0 && read(g_wake[0], drain, sizeof drain) > 0) {
  }
}

void TerminalDevice::set_raw_modes() {
  if (!have_termios_) return;
  struct termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSADRAIN, &raw);
}

void TerminalDevice::take_terminal() {
  if (active_) return;
  set_raw_modes();
  active_ = true;
  g_restore.active = 1;
  enter_screen();
}

void TerminalDevice::enter_screen() {
  if (out_tty_) {
    std::string out = kEnterScreen;
    if (mouse_on_) out += kMouseOn;
    write_all(out);
  }
  shown_valid_ = false;
  // The screen was just cleared: text written from here on draws on it.
  stream_ok_ = true;
}

void TerminalDevice::give_back_terminal() {
  if (!active_) return;
  flush();
  active_ = false;
  restore_terminal_now();
}

void TerminalDevice::write_all(std::string_view bytes) {
  while (!bytes.empty() && !out_gone_) {
    ++write_calls_;
    ssize_t n = write(out_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{out_fd_, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else {
      out_gone_ = true;  // the terminal or the pipe is gone
    }
  }
}

void TerminalDevice::write_stdout(std::string_view bytes) {
  if (bytes.empty()) return;
  handle_signals();
  const bool alert_only = bytes.find_first_not_of('\a') == std::string_view::npos;
  if (dos_mode_ && !stream_ok_ && !alert_only) {
    // The terminal shows the screen's grid, drawn at the next key wait; the
    // text would land wrapped or on a screen it does not match.
    hold(std::string(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\a')), '\a'));
    return;
  }
  hold(cp437_to_utf8(bytes));
  // Anything but the alert may have changed the screen behind the frame.
  if (!alert_only) {
    if (!dos_mode_) shown_valid_ = false;
    frame_is_last_ = false;
  }
  if (!active_) flush();
}

void TerminalDevice::hold(std::string_view bytes) {
  if (bytes.empty()) return;
  int64_t now = now_ms();
  if (pending_.empty()) pending_since_ = now;
  pending_ += bytes;
  if (pending_.size() >= kHoldBytes || now - pending_since_ >= kHoldMs) flush();
}

void TerminalDevice::flush_if_due() {
  if (!pending_.empty() && now_ms() - pending_since_ >= kHoldMs) flush();
}

void TerminalDevice::flush() {
  if (pending_.empty()) return;
  std::string out;
  out.swap(pending_);
  write_all(out);
}

void TerminalDevice::invalidate() {
  shown_valid_ = false;
  stream_ok_ = false;
}

void TerminalDevice::stop_job() {
  struct sigaction now {};
  sigaction(SIGTSTP, nullptr, &now);
  // Ignored since start-up (no job control there): nothing could resume it.
  if ((now.sa_flags & SA_SIGINFO) || now.sa_handler != on_stop) return;
  flush();
  raise(SIGTSTP);
  handle_signals();
}

void TerminalDevice::update_size() {
  winsize ws{};
  int fd = out_tty_ ? out_fd_ : in_fd_;
  if ((out_tty_ || in_tty_) && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    term_rows_ = ws.ws_row;
    term_columns_ = ws.ws_col;
  }
}

void TerminalDevice::present(const VideoBuffer& video) {
  handle_signals();
  dos_mode_ = false;
  draw(video);
  stream_ok_ = false;  // text written now would not land on a grid
}

void TerminalDevice::present_written(const VideoBuffer& grid) {
  handle_signals();
  dos_mode_ = true;
  const bool small = term_rows_ < grid.rows || term_columns_ < grid.columns;
  if (stream_ok_ && !small) {
    flush();
    last_ = shown_ = grid;
    shown_valid_ = true;
    frame_is_last_ = true;
    redraw_pending_ = false;
    return;
  }
  // What was written drew this grid; draw it instead, keeping the alerts.
  pending_.assign(static_cast<size_t>(std::count(pending_.begin(), pending_.end(), '\a')), '\a');
  draw(grid);
}

void TerminalDevice::draw(const VideoBuffer& video) {
  last_ = video;
  const int rows = std::min(video.rows, term_rows_);
  const int cols = std::min(video.columns, term_columns_);
  const bool small = rows < video.rows || cols < video.columns;
  // The frame as the terminal will show it: with the note over the last
  // visible row when the terminal cannot hold the whole screen.
  VideoBuffer frame = video;
  if (small && rows > 0) {
    std::string note = size_note(video.rows, video.columns);
    for (int c = 0; c < cols; ++c)
      frame.at(rows - 1, c) = {
          static_cast<uint8_t>(c < static_cast<int>(note.size()) ? note[static_cast<size_t>(c)]
                                                                 : ' '),
          kNoteAttr};
  }
  bool full = !shown_valid_ || shown_.rows != frame.rows || shown_.columns != frame.columns;
  std::string out;
  out.swap(pending_);
  out += "\033[?25l";
  if (full) out += "\033[0m\033[2J";
  int at_row = -1, at_col = -1, attr = -1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = frame.at(r, c);
      if (!full && shown_.at(r, c) == cell) continue;
      if (r != at_row || c != at_col) append_cursor(out, r, c);
      if (cell.attr != attr) {
        append_attribute(out, cell.attr);
        attr = cell.attr;
      }
      append_utf8(out, cp437_glyph(cell.ch));
      at_row = r;
      at_col = c + 1;
    }
  }
  bool drew = at_row >= 0 || full;
  if (rows > 0 && cols > 0) {
    int cursor_row = std::clamp(video.cursor_row, 0, rows - 1);
    int cursor_col = std::clamp(video.cursor_col, 0, cols - 1);
    // Nothing new at all: the terminal already shows this frame.
    if (!drew && cursor_row == shown_.cursor_row && cursor_col == shown_.cursor_col) {
      out.resize(out.size() - std::strlen("\033[?25l"));
      write_all(out);
      return;
    }
    append_cursor(out, cursor_row, cursor_col);
    if (video.text_attr >= 0 && video.text_attr != attr)
      append_attribute(out, static_cast<uint8_t>(video.text_attr));
    out += "\033[?25h";
  }
  write_all(out);
  shown_ = frame;
  shown_.cursor_row = std::clamp(video.cursor_row, 0, std::max(rows - 1, 0));
  shown_.cursor_col = std::clamp(video.cursor_col, 0, std::max(cols - 1, 0));
  shown_valid_ = true;
  frame_is_last_ = true;
  redraw_pending_ = false;
  // Text written from here on lands on the frame just drawn, unless the
  // terminal cut it.
  stream_ok_ = !small;
}

void TerminalDevice::handle_signals() {
  if (g_stopped) {
    g_stopped = 0;
    // A stop gave the terminal back: take it again and draw it all.
    if (active_) {
      set_raw_modes();
      g_restore.active = 1;
      enter_screen();
      stream_ok_ = false;
      redraw_pending_ = true;
    }
  }
  if (g_continued) {
    g_continued = 0;
    // Whoever stopped the program may have changed the terminal's modes
    // and written on the screen; the alternate screen is still in use.
    if (active_) {
      set_raw_modes();
      shown_valid_ = false;
      stream_ok_ = false;
      redraw_pending_ = true;
    }
  }
  if (g_resized) {
    g_resized = 0;
    update_size();
    shown_valid_ = false;
    stream_ok_ = false;
    redraw_pending_ = true;
  }
}

void TerminalDevice::redraw_if_pending() {
  handle_signals();
  if (!redraw_pending_) return;
  redraw_pending_ = false;
  // Only a frame that is still what the screen shows is drawn again; after
  // DOS-method output the program draws by itself.
  if (frame_is_last_ && active_) {
    VideoBuffer again = last_;
    draw(again);
  }
}

void TerminalDevice::read_available() {
  char buf[256];
  ssize_t n = read(in_fd_, buf, sizeof buf);
  if (n > 0) {
    decoder_.feed(std::string_view(buf, static_cast<size_t>(n)), now_ms());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;  // end of file, or the terminal is gone (EIO, EBADF)
  }
}

void TerminalDevice::wait_input(int timeout_ms) {
  redraw_if_pending();
  flush();
  int escape_wait = decoder_.wait_ms(now_ms());
  int t = timeout_ms;
  if (escape_wait >= 0 && (t < 0 || escape_wait < t)) t = escape_wait;
  // The wake pipe: a termination that arrives just before poll() still
  // wakes it.
  pollfd p[2] = {{in_fd_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  int r = poll(p, 2, t);
  if (r < 0) {
    if (errno != EINTR && errno != EAGAIN) ended_ = true;
    return;
  }
  if (r == 0) {
    decoder_.expire(now_ms());
    return;
  }
  if (p[0].revents & POLLIN)
    read_available();
  else if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))
    ended_ = true;
}

int TerminalDevice::input_end() {
  // Input gone is a hang-up for a program that asked for deferral: the
  // same safe point, the same rescue.
  if (g_defer) begin_termination(SIGHUP);
  return kInputEnded;
}

int TerminalDevice::read_key_byte() {
  for (;;) {
    if (g_terminate) return kInputEnded;
    if (decoder_.has_key()) return decoder_.next_key_byte();
    if (ended_) {
      decoder_.expire(0, true);
      if (decoder_.has_key()) continue;
      return input_end();
    }
    wait_input(-1);
  }
}

int TerminalDevice::poll_key_byte() {
  handle_signals();
  flush_if_due();
  if (g_terminate) return kInputEnded;
  if (!decoder_.has_key() && !ended_) {
    pollfd p{in_fd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      if (p.revents & POLLIN)
        read_available();
      else if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        ended_ = true;
    }
    decoder_.expire(now_ms());
  }
  if (decoder_.has_key()) return decoder_.next_key_byte();
  if (ended_) {
    decoder_.expire(0, true);
    return decoder_.has_key() ? decoder_.next_key_byte() : input_end();
  }
  return kNoKey;
}

bool TerminalDevice::enable_mouse(bool on) {
  if (on && !(in_tty_ && out_tty_)) return false;
  if (on != mouse_on_ && out_tty_) write_all(on ? kMouseOn : kMouseOff);
  mouse_on_ = on;
  return true;
}

MouseReport TerminalDevice::wait_mouse(int timeout_ms) {
  int64_t deadline = now_ms() + std::max(timeout_ms, 0);
  for (;;) {
    if (decoder_.has_mouse()) return decoder_.take_mouse();
    if (decoder_.has_key() || ended_ || g_terminate) return {};
    if (timeout_ms < 0) {
      wait_input(-1);
      continue;
    }
    int64_t left = deadline - now_ms();
    if (left <= 0) return {};
    wait_input(static_cast<int>(left));
  }
}

bool TerminalDevice::take_break() {
  flush_if_due();
  bool b = g_break != 0;
  g_break = 0;
  return b;
}

void TerminalDevice::watch_break(volatile sig_atomic_t* flag) { g_break_flag = flag; }

void TerminalDevice::defer_termination(bool on) { g_defer = on ? 1 : 0; }

int TerminalDevice::termination_signal() { return g_terminate; }

int TerminalDevice::termination_wake_fd() { return g_wake[0]; }

void TerminalDevice::rescue_running(bool on) {
  if (!g_terminate) return;
  if (!on) {
    set_bound_timer(g_bound_ms);
    return;
  }
  set_bound_timer(0);
  // From here the program only ends. Another process may hold the terminal
  // now (the command processor): the message on it, or giving it back,
  // must not stop the program.
  signal(SIGTTOU, SIG_IGN);
}

void TerminalDevice::set_termination_bound(int ms) { g_bound_ms = ms > 0 ? ms : kDefaultBoundMs; }

void TerminalDevice::suspend() { give_back_terminal(); }

void TerminalDevice::resume() {
  take_terminal();
  update_size();
}

void TerminalDevice::size(int& rows, int& columns) {
  handle_signals();
  rows = term_rows_;
  columns = term_columns_;
}

}  // namespace dv::platform
