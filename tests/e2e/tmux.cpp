// The tmux driver: a private tmux server per session object, a wrapper
// script that records the terminal modes and the exit status around the
// program, and polling of capture-pane.
#include "tests/e2e/tmux.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Pause between two looks at the screen. A look starts a tmux process, while wait_exit reads just
// a file and polls every 10 ms.
constexpr int kPollMs = 40;
// Longer than the program's wait after a lone ESC.
constexpr int kEscapePauseMs = 150;

// Runs a shell command and returns its standard output.
std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  // This is the raw wait status from pclose, so 0 means a clean exit. If popen fails it stays
  // untouched, and the -1 set in available() then reads as no tmux.
  if (status) *status = st;
  return out;
}

std::string make_temp_dir(const char* stem) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards. Removing the
  // directory is up to the caller.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory");
  return tmpl;
}

// A file that does not exist reads as an empty string, which wait_exit takes as "not ended yet".
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string trim_newline(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int elapsed_ms(Clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The process name as /proc shows it (at most 15 characters).
std::string proc_comm(const std::string& pid) {
  return trim_newline(read_file("/proc/" + pid + "/comm"));
}

std::string proc_ppid(const std::string& pid) {
  std::string stat = read_file("/proc/" + pid + "/stat");
  // The name in parentheses may itself hold spaces or a ')', so the fields are counted from the
  // last one: "12 (a) b) S 7" gives state S and parent 7.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(stat.substr(close + 2));
  std::string state, ppid;
  rest >> state >> ppid;
  return ppid;
}

}  // namespace

// Between single quotes the shell takes all else literally, so just the quote itself needs care:
// it's becomes 'it'\''s'.
std::string shell_quote(std::string_view s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

bool Tmux::available() {
  int status = -1;
  run("tmux -V >/dev/null 2>&1", &status);
  return status == 0;
}

Tmux::Tmux(std::vector<std::string> args, TmuxOptions opts, std::string program)
    : rows_(opts.rows) {
  static std::atomic<int> counter{0};
  // Process id plus counter keeps servers apart, both between test processes and between objects
  // within one.
  socket_ = "dvtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  state_ = make_temp_dir("dv-e2e-state");
  if (opts.cwd.empty()) {
    cwd_ = make_temp_dir("dv-e2e-cwd");
    own_cwd_ = true;
  } else {
    cwd_ = opts.cwd;
  }
  // Cut to 15 characters because pid() compares it with the name in /proc, which is cut there too.
  program_name_ = fs::path(program).filename().string().substr(0, 15);

  // The sanitizer settings of the test run reach a sanitized program too.
  std::string line = "env -i HOME=\"$HOME\" PATH=\"$PATH\" TERM=\"$TERM\" LANG=C.UTF-8";
  for (const char* v : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(v)) line += " " + shell_quote(std::string(v) + "=" + value);
  // These follow the fixed variables, so an entry for TERM or LANG replaces the value set above.
  for (const auto& [k, v] : opts.env) line += " " + shell_quote(k + "=" + v);
  line += " " + shell_quote(program);
  for (const auto& a : args) line += " " + shell_quote(a);
  if (opts.stdin_from == "-")
    line += " <&-";
  else if (!opts.stdin_from.empty())
    line += " < " + shell_quote(opts.stdin_from);
  if (opts.capture_stderr) line += " 2> " + shell_quote(state_path("stderr"));

  std::ofstream script(state_path("run.sh"));
  if (opts.job_control) script << "set -m\n";
  script << "stty -g > " << shell_quote(state_path("stty.before")) << " 2>/dev/null\n"
         << line << "\n"
         << "st=$?\n";
  // 148: stopped by SIGTSTP.
  if (opts.job_control)
    script << "while [ \"$st\" = 148 ]; do echo dvsh-stopped; read line; fg; st=$?; done\n";
  // The status is renamed into place last. wait_exit takes a non-empty file as the end, so it
  // can't read a half-written one, and stty.after is already complete when it returns.
  script << "echo $st > " << shell_quote(state_path("status.tmp")) << "\n"
         << "stty -g > " << shell_quote(state_path("stty.after")) << " 2>/dev/null\n"
         << "mv " << shell_quote(state_path("status.tmp")) << " "
         << shell_quote(state_path("status")) << "\n"
         << "exec env -u ENV PS1='dvsh$ ' /bin/sh -i\n";
  script.close();

  // With exec the script's shell is the pane's own process and the program its direct child, as
  // pid() expects.
  std::string pane = "exec /bin/sh " + shell_quote(state_path("run.sh"));
  if (opts.interactive_shell)
    pane =
        "exec env -i HOME=\"$HOME\" PATH=\"$PATH\" TERM=\"$TERM\" HISTFILE=/dev/null PS1='ish$ ' "
        "bash --norc --noprofile -i";
  tmux("new-session -d -s dv -x " + std::to_string(opts.columns) + " -y " +
       std::to_string(opts.rows) + " -c " + shell_quote(cwd_) + " " + shell_quote(pane));
  // The command is typed once the prompt shows; if it never does, nothing is started and the
  // test's own waits run out.
  if (opts.interactive_shell && wait_for("ish$")) {
    // The script's lines run in that shell, each a job of its own.
    type(". " + shell_quote(state_path("run.sh")));
    keys({"Enter"});
  }
}

void Tmux::close() { tmux("kill-session -t dv"); }

Tmux::~Tmux() {
  // The server goes first, so that the directories are not removed under a running session. A
  // directory given by the caller is left in place.
  tmux("kill-server");
  std::error_code ec;
  fs::remove_all(state_, ec);
  if (own_cwd_) fs::remove_all(cwd_, ec);
}

// The caller must quote args, since they pass through a shell. Errors are dropped: a failed
// command gives an empty string.
std::string Tmux::tmux(const std::string& args) const {
  return run("tmux -L " + shell_quote(socket_) + " -f /dev/null " + args + " 2>/dev/null");
}

void Tmux::keys(std::initializer_list<std::string_view> names) {
  std::string batch;
  for (std::string_view k : names) {
    batch += " " + shell_quote(k);
    // Keys up to and including an Escape go out at once, then comes the pause. {"Escape", "a"}
    // makes two send-keys calls, {"Up", "Enter"} makes one.
    if (k == "Escape") {
      tmux("send-keys -t dv" + batch);
      batch.clear();
      sleep_ms(kEscapePauseMs);
    }
  }
  if (!batch.empty()) tmux("send-keys -t dv" + batch);
}

// -l keeps a text such as "Enter" from being taken as a key name, and -- lets the text begin with
// a dash.
void Tmux::type(std::string_view text) { tmux("send-keys -t dv -l -- " + shell_quote(text)); }

void Tmux::resize(int columns, int rows) {
  tmux("resize-window -t dv -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  // screen() cuts and pads to rows_, so it must follow the new size.
  rows_ = rows;
}

std::vector<std::string> Tmux::screen() {
  std::istringstream in(tmux("capture-pane -p -t dv"));
  std::vector<std::string> lines;
  std::string l;
  while (static_cast<int>(lines.size()) < rows_ && std::getline(in, l)) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    lines.push_back(l);
  }
  // Padding gives rows_ lines even when the capture fails, so tests can index a row directly.
  lines.resize(static_cast<size_t>(rows_));
  return lines;
}

std::vector<std::string> Tmux::screen_escapes() {
  std::istringstream in(tmux("capture-pane -e -p -t dv"));
  std::vector<std::string> lines;
  std::string l;
  while (static_cast<int>(lines.size()) < rows_ && std::getline(in, l)) lines.push_back(l);
  lines.resize(static_cast<size_t>(rows_));
  return lines;
}

std::string Tmux::screen_text() {
  std::string all;
  // Rows are joined with newlines, so wait_for does not find a text that wraps from one row to the
  // next.
  for (const auto& l : screen()) all += l + "\n";
  return all;
}

void Tmux::write_to_terminal(std::string_view bytes) {
  // Bytes written to the pane's device show on the screen without passing through the program,
  // which therefore does not know of them.
  std::string tty = trim_newline(tmux("display-message -p -t dv '#{pane_tty}'"));
  std::ofstream out(tty, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Tmux::wait_for_screen(const std::vector<std::string>& rows, int timeout_ms) {
  auto start = Clock::now();
  for (;;) {
    // The screen is compared before the clock is checked, so even a timeout of 0 gets one look.
    if (screen() == rows) return true;
    if (elapsed_ms(start) > timeout_ms) return false;
    sleep_ms(kPollMs);
  }
}

bool Tmux::wait_for(std::string_view text, int timeout_ms) {
  auto start = Clock::now();
  for (;;) {
    // Text left from an earlier step matches at once, so wait for something that the last key
    // newly brings up.
    if (screen_text().find(text) != std::string::npos) return true;
    if (elapsed_ms(start) > timeout_ms) return false;
    sleep_ms(kPollMs);
  }
}

std::optional<int> Tmux::wait_exit(int timeout_ms) {
  auto start = Clock::now();
  for (;;) {
    std::string s = read_file(state_path("status"));
    if (!s.empty()) return std::atoi(s.c_str());
    if (elapsed_ms(start) > timeout_ms) return std::nullopt;
    sleep_ms(10);
  }
}

int Tmux::pid() {
  std::string pane = trim_newline(tmux("display-message -p -t dv '#{pane_pid}'"));
  // Without this check an empty pane id would equal the empty parent id that proc_ppid gives for a
  // process that has just vanished.
  if (pane.empty()) return 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The name is compared as well because the shell has other children, such as stty. Until env
    // has turned into the program, the result is 0.
    if (proc_ppid(name) == pane && proc_comm(name) == program_name_) return std::atoi(name.c_str());
  }
  return 0;
}

std::string Tmux::stty_before() const { return trim_newline(read_file(state_path("stty.before"))); }
std::string Tmux::stty_after() const { return trim_newline(read_file(state_path("stty.after"))); }
// The final newline is kept here, unlike in the stty texts, so expected texts must include it.
std::string Tmux::stderr_text() const { return read_file(state_path("stderr")); }

}  // namespace dv::e2e
