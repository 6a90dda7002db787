// Indexing from the shell: the indexing run driven with its default
// answers and no screen, progress drawn on standard error as one line
// rewritten in place, the database written the safe way at the end.
#include "dirvault/shell_index.h"

#include <chrono>

#include "core/database.h"
#include "dirvault/shell.h"
#include "indexing/indexing.h"
#include "platform/cp437.h"

namespace dv {
namespace {

constexpr int kMaxLabel = 11;

char drive_letter(const std::string& operand) {
  const bool form = (operand.size() == 1 || (operand.size() == 2 && operand[1] == ':'));
  const char c = operand.empty() ? 0 : operand[0];
  if (!form || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
  return static_cast<char>(c & ~0x20);
}

// Host text for standard error with its control bytes made harmless.
std::string plain(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// The progress line on standard error: rewritten in place ("\r", the
// counts, erase to the end), at most ten times a second and whenever a
// disk is done, and ended before any other line.
class ProgressLine {
 public:
  explicit ProgressLine(const platform::Process& process) : process_(process) {}
  void show(const IndexProgress& p) {
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && p.disks == disks_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    disks_ = p.disks;
    drawn_ = true;
    process_.write_stderr("\r" + progress_text(p) + "\033[K");
  }
  void end() {
    if (drawn_) process_.write_stderr("\n");
    drawn_ = false;
  }

 private:
  const platform::Process& process_;
  std::chrono::steady_clock::time_point last_{};
  long disks_ = 0;
  bool drawn_ = false;
};

}  // namespace

std::string index_args_error(const std::vector<std::string>& drives,
                             const std::optional<std::string>& label, bool other_options) {
  if (other_options) return "--csv and --sort apply to --find and --search";
  if (drives.empty()) return "--index needs at least one drive, e.g. A:";
  for (const std::string& d : drives)
    if (!drive_letter(d)) return "not a drive: " + d + " (a letter and a colon, e.g. A:)";
  if (label) {
    bool lossy = false;
    const std::string name = platform::utf8_to_cp437(*label, '?', &lossy);
    if (name.empty() || lossy || name.size() > kMaxLabel || name.find('\0') != std::string::npos)
      return "--label needs a name of 1 to 11 characters";
  }
  return "";
}

int index_from_shell(Context& ctx, const std::vector<std::string>& drives, const std::string& label,
                     const std::function<std::string(std::string_view)>& as_line) {
  const platform::Process& process = ctx.os.process;
  ProgressLine progress(process);
  auto say = [&](const std::string& line) {
    progress.end();
    process.write_stderr("dirvault: " + line + "\n");
  };
  ctx.con.message_log = [&](std::string_view text) {
    if (std::string line = as_line(text); !line.empty()) say(line);
  };

  // Today, for the date each disk is indexed.
  const platform::DateTime now = ctx.os.clock.now();
  ctx.prog.today_year = now.year - 1900;
  ctx.prog.today_month = now.month;
  ctx.prog.today_day = now.day;

  IndexDriving driving;
  driving.unattended = true;
  for (const std::string& d : drives) driving.drives.push_back(drive_letter(d));
  driving.label = platform::utf8_to_cp437(label, '?', nullptr);
  driving.not_indexed = [&](const std::string& why) { say(plain(why)); };
  // The counts stand for the "No files match " lines, and nothing waits
  // on a pager; they are drawn only on a terminal.
  driving.progress_line = true;
  const bool terminal = process.stderr_is_terminal();
  driving.show = [&](const IndexProgress& p) {
    if (terminal) progress.show(p);
  };

  // An ending signal stops the walk as a user break would.
  platform::defer_ending_signals(&ctx.con.kbd.user_break);
  struct Restore {
    ~Restore() { platform::defer_ending_signals(nullptr); }
  } restore;
  int status = diskadd(ctx, kPassIndex, driving) == 0 ? kShellFound : kShellNothing;
  progress.end();

  if (const int sig = platform::ending_signal()) {
    say(std::string("stopped by ") +
        (sig == SIGTERM  ? "SIGTERM"
         : sig == SIGHUP ? "SIGHUP"
                         : "SIGINT") +
        ": the database is left as it was");
    write_rescue_file(ctx);
    ctx.con.message_log = nullptr;
    return kShellNothing;
  }
  if (ctx.cat.unsaved && save_database(ctx, SaveQuestions::kDefaults) != 0) {
    say("the database was not written");
    write_rescue_file(ctx);
    status = kShellError;
  }
  ctx.con.message_log = nullptr;
  return status;
}

}  // namespace dv
