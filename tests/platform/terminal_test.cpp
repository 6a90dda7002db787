// The terminal device over a pseudo-terminal: the modes it takes and gives
// back, what it draws (changed cells only, clipped, code page 437 as UTF-8),
// key input with the Escape pause, the end of input, streams and the mouse.
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "tests/support/pty.h"

namespace dv::platform {
namespace {

using test::Pty;

using std::chrono::milliseconds;
using std::chrono::steady_clock;

int elapsed_ms(steady_clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<milliseconds>(steady_clock::now() - since).count());
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no test builds a device on descriptor
    // -1.
    if (pty.slave < 0) GTEST_SKIP() << "no pseudo-terminals here";
  }
  // Outlives the devices made in a test body, so their destructors still find an open terminal to
  // restore.
  Pty pty;
};

TEST_F(TerminalTest, TakesTheTerminalAndGivesItBackOnEveryWayOut) {
  // Must be taken before the device exists, since its constructor changes the modes.
  const termios before = pty.modes();
  {
    TerminalDevice dev(pty.slave, pty.slave);
    EXPECT_TRUE(dev.is_terminal());
    termios raw = pty.modes();
    // Without ISIG, Ctrl+C arrives as byte 3; without ICRNL, Enter stays CR; without IXON, Ctrl+S
    // is a key and does not stop the output.
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    EXPECT_TRUE(raw.c_oflag & OPOST) << "a line feed still starts a new line";
    EXPECT_NE(pty.output().find("\033[?1049h"), std::string::npos) << "alternate screen";

    dev.suspend();
    EXPECT_TRUE(same_modes(pty.modes(), before));
    EXPECT_NE(pty.output().find("\033[?1049l"), std::string::npos);
    dev.suspend();  // twice is harmless
    // The call above has already used up the first suspend's output, so anything here would come
    // from the second.
    EXPECT_EQ(pty.output(), "");
    // Taking the terminal again gives the destructor something to restore, which the checks after
    // the block rely on.
    dev.resume();
    EXPECT_FALSE(pty.modes().c_lflag & ICANON);
  }
  EXPECT_TRUE(same_modes(pty.modes(), before)) << "the destructor gives it back";
  EXPECT_NE(pty.output().find("\033[?1049l"), std::string::npos);
}

TEST_F(TerminalTest, DrawsChangedCellsOnlyClippedToTheTerminal) {
  Pty small(5, 10);
  TerminalDevice dev(small.slave, small.slave);
  small.output();
  VideoBuffer v;  // 25 x 80
  v.at(0, 0) = {'A', 0x07};
  v.at(1, 1) = {0xC9, 0x1F};  // a box corner, bright white on blue
  v.at(3, 9) = {'E', 0x07};   // the last cell that fits above the note
  v.at(3, 10) = {'W', 0x07};  // just beyond the right edge
  v.at(20, 70) = {'Z', 0x07};
  v.cursor_row = 22;
  v.cursor_col = 40;
  dev.present(v);
  std::string full = small.output();
  EXPECT_NE(full.find("\033[0;1;97;44m\xe2\x95\x94"), std::string::npos)
      << "corner as UTF-8 in its colours";
  EXPECT_NE(full.find('E'), std::string::npos);
  EXPECT_EQ(full.find('W'), std::string::npos);
  EXPECT_EQ(full.find('Z'), std::string::npos);
  std::regex cup("\033\\[(\\d+);(\\d+)H");
  for (auto it = std::sregex_iterator(full.begin(), full.end(), cup); it != std::sregex_iterator();
       ++it) {
    EXPECT_LE(std::stoi((*it)[1]), 5) << full;
    EXPECT_LE(std::stoi((*it)[2]), 10) << full;
  }
  EXPECT_NE(full.find("\033[5;10H\033[?25h"), std::string::npos) << "cursor clamped into view";
  EXPECT_NE(full.find("\033[5;1H\033[0;30;47mTerminal s"), std::string::npos)
      << "the note in the last row";

  v.at(2, 4) = {'X', 0x07};
  v.cursor_row = v.cursor_col = 0;
  dev.present(v);
  EXPECT_EQ(small.output(), "\033[?25l\033[3;5H\033[0;37;40mX\033[1;1H\033[?25h");
  dev.present(v);
  EXPECT_EQ(small.output(), "") << "nothing changed, nothing drawn";
  v.cursor_col = 3;
  dev.present(v);
  EXPECT_EQ(small.output(), "\033[?25l\033[1;4H\033[?25h");
  // Output behind the frame's back makes the next frame a whole one.
  dev.write_stdout("\xC9\xCD");
  dev.flush();
  EXPECT_EQ(small.output(), "\xe2\x95\x94\xe2\x95\x90");
  dev.present(v);
  EXPECT_NE(small.output().find("\033[2J"), std::string::npos);
}

// Text written (the DOS method) goes out as it is, once, when the program
// waits; a terminal too small for it gets the grid the text drew instead,
// clipped, and the text written meanwhile is left out.
TEST_F(TerminalTest, WrittenTextOrItsGridWhenTheTerminalCannotShowIt) {
  VideoBuffer grid;  // 25 x 80
  const std::string text = "0123456789ABCDEF";
  for (size_t c = 0; c < text.size(); ++c)
    grid.at(0, static_cast<int>(c)) = {static_cast<uint8_t>(text[c]), 0x07};
  {
    TerminalDevice dev(pty.slave, pty.slave);
    pty.output();
    dev.write_stdout("\033[H\033[2J");
    dev.write_stdout(text);
    EXPECT_EQ(pty.output(0), "") << "held until the wait";
    dev.present_written(grid);
    EXPECT_EQ(pty.output(), "\033[H\033[2J" + text);
    dev.invalidate();  // Ctrl+L
    dev.present_written(grid);
    EXPECT_NE(pty.output().find("\033[2J\033[1;1H\033[0;37;40m" + text), std::string::npos);
  }
  Pty small(5, 10);
  TerminalDevice dev(small.slave, small.slave);
  small.output();
  dev.present_written(grid);
  std::string out = small.output();
  EXPECT_NE(out.find("0123456789"), std::string::npos) << out;
  EXPECT_EQ(out.find('A'), std::string::npos) << "clipped: " << out;
  EXPECT_NE(out.find("\033[5;1H\033[0;30;47mTerminal s"), std::string::npos) << out;
  dev.write_stdout("\rXYZ\a");
  dev.present_written(grid);
  out = small.output();
  EXPECT_EQ(out.find("XYZ"), std::string::npos) << out;
  EXPECT_EQ(out, "\a") << "only the alert; the grid has not changed";
}

TEST_F(TerminalTest, KeysAndTheEscapePause) {
  TerminalDevice dev(pty.slave, pty.slave);
  // Polling an idle terminal returns at once, where read_key_byte would block.
  EXPECT_EQ(dev.poll_key_byte(), kNoKey);
  pty.send("a\x1b[A");
  EXPECT_EQ(dev.read_key_byte(), 'a');
  EXPECT_EQ(dev.read_key_byte(), 0);
  EXPECT_EQ(dev.read_key_byte(), 0x48);
  pty.send("\x1b");
  auto start = steady_clock::now();
  EXPECT_EQ(dev.read_key_byte(), 27);
  // The lower bound shows that the ESC was held back for the pause; the 10 ms of slack absorb
  // timer rounding.
  EXPECT_GE(elapsed_ms(start), kEscapeWaitMs - 10);
  EXPECT_LT(elapsed_ms(start), 1000);
  pty.send("\x03");
  EXPECT_EQ(dev.read_key_byte(), 3) << "Ctrl+C is a key, not a signal";
}

TEST_F(TerminalTest, HangUpEndsInputAtOnce) {
  TerminalDevice dev(pty.slave, pty.slave);
  pty.send("k");
  EXPECT_EQ(dev.read_key_byte(), 'k');
  pty.hang_up();
  auto start = steady_clock::now();
  EXPECT_EQ(dev.read_key_byte(), kInputEnded);
  EXPECT_EQ(dev.read_key_byte(), kInputEnded);
  EXPECT_EQ(dev.poll_key_byte(), kInputEnded);
  EXPECT_TRUE(dev.wait_mouse(1000).left_presses == 0);
  EXPECT_LT(elapsed_ms(start), 500);
  EXPECT_EQ(dev.termination_signal(), 0) << "a program that did not ask for the rescue just ends";
}

TEST_F(TerminalTest, PlainStreamInput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int null_out = open("/dev/null", O_WRONLY);
  {
    TerminalDevice dev(fds[0], null_out);
    EXPECT_FALSE(dev.is_terminal());
    EXPECT_FALSE(dev.enable_mouse(true));
    ASSERT_EQ(write(fds[1], "y\n\x1b", 3), 3);
    // Closing the write end is what produces the end of input; with it open, the last read would
    // wait for more bytes.
    close(fds[1]);
    EXPECT_EQ(dev.read_key_byte(), 'y');
    EXPECT_EQ(dev.read_key_byte(), 13) << "a line of a stream ends with Enter";
    // The pending ESC is delivered before the end is reported, though no pause has to run out.
    EXPECT_EQ(dev.read_key_byte(), 27) << "a trailing ESC still counts";
    EXPECT_EQ(dev.read_key_byte(), kInputEnded);
  }
  close(fds[0]);
  close(null_out);
}

TEST_F(TerminalTest, MouseReportsAndWaits) {
  TerminalDevice dev(pty.slave, pty.slave);
  pty.output();
  ASSERT_TRUE(dev.enable_mouse(true));
  EXPECT_NE(pty.output().find("\033[?1003h\033[?1006h"), std::string::npos);
  pty.send("\x1b[<0;3;3M");
  EXPECT_EQ(dev.wait_mouse(1000).left_presses, 1);

  auto start = steady_clock::now();
  MouseReport none = dev.wait_mouse(100);
  EXPECT_EQ(none.left_presses + none.right_presses + none.dx + none.dy, 0);
  EXPECT_GE(elapsed_ms(start), 90) << "it waits for the time given";

  pty.send("k");
  start = steady_clock::now();
  dev.wait_mouse(2000);
  EXPECT_LT(elapsed_ms(start), 1000) << "a key ends the wait";
  EXPECT_EQ(dev.read_key_byte(), 'k') << "and stays queued";

  // Without a limit it blocks until the mouse does something.
  std::thread later([&] {
    std::this_thread::sleep_for(milliseconds(200));
    const char press[] = "\x1b[<2;3;3M";
    ssize_t ignored = write(pty.master, press, sizeof press - 1);
    (void)ignored;
  });
  start = steady_clock::now();
  EXPECT_EQ(dev.wait_mouse(-1).right_presses, 1);
  EXPECT_GE(elapsed_ms(start), 150);
  later.join();

  dev.suspend();
  EXPECT_NE(pty.output().find("\033[?1000l"), std::string::npos)
      << "mouse reporting off when leaving";
}

TEST_F(TerminalTest, OutsideInterruptSetsTheBreakFlagOnce) {
  TerminalDevice dev(pty.slave, pty.slave);
  EXPECT_FALSE(dev.take_break());
  // Unlike a typed Ctrl+C, this is a real signal to the process. raise returns only after the
  // handler has run, so the result can be checked on the next line.
  raise(SIGINT);
  EXPECT_TRUE(dev.take_break());
  EXPECT_FALSE(dev.take_break());
}

// Long work tests the flag itself: an outside interrupt sets it at once.
TEST_F(TerminalTest, OutsideInterruptSetsAWatchedFlagAtOnce) {
  TerminalDevice dev(pty.slave, pty.slave);
  // volatile sig_atomic_t is the type a signal handler may portably write while other code reads
  // it.
  volatile sig_atomic_t flag = 0;
  dev.watch_break(&flag);
  raise(SIGINT);
  EXPECT_EQ(flag, 1);
  // With a flag being watched, the interrupt goes there and is not reported a second time.
  EXPECT_FALSE(dev.take_break());
  // The flag is destroyed before the device, so the device must let go of its address first.
  dev.watch_break(nullptr);
}

// With termination deferred, SIGTERM, SIGHUP and the end of input are one
// event: the long work stops (the break flag), input ends even with a key
// waiting, and the wake descriptor wakes the waits that are safe points; a
// repeat changes nothing. A signal that arrives during a key wait, on
// whichever thread, ends that wait.
TEST_F(TerminalTest, DeferredTerminationEndsInputAndBreaksLongWork) {
  struct Case {
    const char* what;
    int sig;
    std::function<void(Pty&)> event;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, [](Pty&) { raise(SIGTERM); }},
      {"SIGHUP", SIGHUP, [](Pty&) { raise(SIGHUP); }},
      {"terminal closed", SIGHUP, [](Pty& p) { p.hang_up(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pty p;
    TerminalDevice dev(p.slave, p.slave);
    volatile sig_atomic_t flag = 0;
    dev.watch_break(&flag);
    dev.defer_termination(true);
    EXPECT_FALSE(fd_readable(dev.termination_wake_fd()));
    p.send("x");
    c.event(p);
    EXPECT_EQ(dev.read_key_byte(), kInputEnded) << "even with a key waiting";
    EXPECT_EQ(dev.termination_signal(), c.sig);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(fd_readable(dev.termination_wake_fd()));
    EXPECT_EQ(dev.poll_key_byte(), kInputEnded);
    raise(SIGTERM);
    EXPECT_EQ(dev.termination_signal(), c.sig);
    dev.watch_break(nullptr);
  }

  TerminalDevice dev(pty.slave, pty.slave);
  dev.defer_termination(true);
  std::thread later([] {
    std::this_thread::sleep_for(milliseconds(100));
    kill(getpid(), SIGTERM);
  });
  auto start = steady_clock::now();
  EXPECT_EQ(dev.read_key_byte(), kInputEnded);
  EXPECT_LT(elapsed_ms(start), 2000);
  later.join();
  EXPECT_EQ(dev.termination_signal(), SIGTERM);
}

// A program that reaches no safe point is ended by the signal after the
// bound; the bound does not run while the rescue is written, and starts
// again after it.
TEST_F(TerminalTest, DeferredTerminationIsBoundedInTime) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr int kBoundMs = 150;
  EXPECT_EXIT(
      {
        TerminalDevice dev(pty.slave, pty.slave);
        TerminalDevice::set_termination_bound(kBoundMs);
        dev.defer_termination(true);
        raise(SIGHUP);
        for (;;) pause();
      },
      ::testing::KilledBySignal(SIGHUP), "");
  EXPECT_EXIT(
      {
        TerminalDevice dev(pty.slave, pty.slave);
        TerminalDevice::set_termination_bound(kBoundMs);
        dev.defer_termination(true);
        raise(SIGTERM);
        dev.rescue_running(true);
        std::this_thread::sleep_for(milliseconds(4 * kBoundMs));
        fprintf(stderr, "rescue written\n");
        dev.rescue_running(false);
        for (;;) pause();
      },
      ::testing::KilledBySignal(SIGTERM), "rescue written");
}

}  // namespace
}  // namespace dv::platform
