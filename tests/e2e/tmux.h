// End-to-end driver: runs a real program in a detached tmux session on a
// private server, types into it and reads the screen, the way a person
// would. Every end-to-end test builds on this.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dv::e2e {

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  // Added to a minimal environment (HOME, PATH, TERM, LANG); nothing else
  // of the test's own environment reaches the program.
  std::map<std::string, std::string> env;
  // Working directory; empty: a fresh temporary directory (see dir()).
  std::string cwd;
  // Standard input: empty for the terminal, "-" for closed, else a file.
  std::string stdin_from;
  // Standard error to a file (read back with stderr_text()) instead of the
  // terminal.
  bool capture_stderr = false;
  // Runs the program as a job of a shell with job control: when it stops,
  // the shell shows "dvsh-stopped" and a line typed then (say "fg") is
  // answered by bringing the program back with fg.
  bool job_control = false;
  // Started the way a user starts it: typed into an interactive bash (job
  // control on) that is the pane's own process, rather than run by a plain
  // script. Closing the pane then reaches the program as it would from a
  // terminal window: end of input first, the shell's SIGHUP after.
  bool interactive_shell = false;
};

// A program running in tmux. After the program ends, an interactive shell
// (prompt "dvsh$ ") takes over the pane, so that a test can check that the
// terminal is usable. The session is killed when the object goes.
class Tmux {
 public:
  // Starts `program` (default: the dirvault binary) with `args`.
  explicit Tmux(std::vector<std::string> args = {}, TmuxOptions opts = {},
                std::string program = DIRVAULT_BIN);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // True when tmux can be run here (tests skip otherwise).
  static bool available();

  // Sends tmux key names ("Enter", "Escape", "F1", "Up", "C-q", "a"). After
  // an Escape the driver pauses, so that the program sees a lone Escape and
  // not Alt with the next key.
  void keys(std::initializer_list<std::string_view> names);
  // Types text literally.
  void type(std::string_view text);
  // Gives the terminal a new size (the program gets SIGWINCH).
  void resize(int columns, int rows);
  // Writes to the pane's terminal from outside, as another process would.
  void write_to_terminal(std::string_view bytes);
  // Polls the screen until `text` shows (true) or the time is up (false).
  bool wait_for(std::string_view text, int timeout_ms = 5000);
  // Polls until the screen is `rows` exactly.
  bool wait_for_screen(const std::vector<std::string>& rows, int timeout_ms = 5000);
  // The screen as `rows` lines (trailing blanks removed), and joined.
  std::vector<std::string> screen();
  std::string screen_text();
  // The screen with its colours: capture-pane -e, the SGR sequences tmux
  // writes for each change of attributes left in.
  std::vector<std::string> screen_escapes();
  // The program's exit status once it has ended (128 + signal for a
  // signal), or nullopt when it is still running after the timeout.
  std::optional<int> wait_exit(int timeout_ms = 5000);
  // The program's process id, 0 once it has ended.
  int pid();
  // Closes the pane and its terminal, as closing the window would.
  void close();
  // `stty -g` of the pane just before the program started and just after it
  // ended (empty until then).
  std::string stty_before() const;
  std::string stty_after() const;
  // What the program wrote to standard error (with capture_stderr).
  std::string stderr_text() const;
  // The working directory of the program.
  const std::string& dir() const { return cwd_; }

 private:
  std::string tmux(const std::string& args) const;
  std::string state_path(const char* name) const { return state_ + "/" + name; }

  std::string socket_;
  std::string state_;  // scripts and results, apart from the working directory
  std::string cwd_;
  std::string program_name_;
  int rows_;
  bool own_cwd_ = false;
};

// Shell quoting for building command lines.
std::string shell_quote(std::string_view s);

}  // namespace dv::e2e
