// The main program's start-up and exits: the file names from the command
// line and environment, the banner and date check, the post-command check,
// quitting and the DOS shell.
#include "dirvault/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "core/catalog.h"
#include "tests/core/shown.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;
using test::ProgramExit;
using test::shown;

// The match is case-sensitive, and an empty `part` is found in every string. The rows of
// HelpAndVersion that expect no text rely on that.
bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// Runs `f` and returns the exit status it ended the program with, or -1
// when it returned.
template <typename F>
int exit_status(F f) {
  // Only ProgramExit is caught; another exception passes through and fails the test. The -1 for a
  // normal return stays apart from the exit statuses 0 and 1 that the tests expect.
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return -1;
}

TEST(FileNamesTest, FromEnvironmentAndCommandLine) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    const char* cnf;
    const char* db;
    // Set by the second argument alone: "*" in that place counts, while a lone configuration name
    // or a lone "=" does not.
    bool given;
  };
  const Case cases[] = {
      {"defaults", {}, {}, "C:\\DIRVAULT.CNF", "C:\\DIRVAULT.DIR", false},
      {"star keeps the default", {}, {"*", "MY.DIR"}, "C:\\DIRVAULT.CNF", "C:\\MY.DIR", true},
      {"equals takes the configuration's name",
       {},
       {"WORK.CNF", "="},
       "C:\\WORK.CNF",
       "C:\\WORK.DIR",
       true},
      {"equals first keeps the default", {}, {"="}, "C:\\DIRVAULT.CNF", "C:\\DIRVAULT.DIR", false},
      {"second star still counts as given",
       {},
       {"*", "*"},
       "C:\\DIRVAULT.CNF",
       "C:\\DIRVAULT.DIR",
       true},
      {"directory in DVXIDIR",
       {{"DVXIDIR", "D:\\DATA\\"}},
       {},
       "C:\\DIRVAULT.CNF",
       "D:\\DATA\\DIRVAULT.DIR",
       false},
      {"argument completed from DVXICNF",
       {{"DVXICNF", "E:\\CFG\\MINE.CNF"}},
       {"OTHER"},
       "E:\\CFG\\OTHER.CNF",
       "C:\\DIRVAULT.DIR",
       false},
      {"equals follows the configuration's directory",
       {{"DVXICNF", "E:\\CFG\\"}},
       {"*", "="},
       "E:\\CFG\\DIRVAULT.CNF",
       "E:\\CFG\\DIRVAULT.DIR",
       true},
      {"three arguments", {}, {"A", "B", "C"}, "C:\\A.CNF", "C:\\B.DIR", true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    // A new harness for each row, so that no names, flag or screen text carry over from the row
    // before.
    Harness h;
    h.mount_temp('C');
    h.os.env.isolate(tc.env);
    build_file_names(*h.ctx, tc.args);
    EXPECT_EQ(h.ctx->prog.cnf_file_name, tc.cnf);
    EXPECT_EQ(h.ctx->prog.db_file_name, tc.db);
    EXPECT_EQ(h.ctx->prog.db_name_given, tc.given);
    // The message quotes the first surplus argument, which is "C" in the one row that has three. A
    // new row with more than two arguments needs a third one that starts with C, or this text will
    // not match.
    EXPECT_EQ(contains(shown(h), "Extra command line parameter(s) starting with C ignored"),
              tc.args.size() > 2);
  }
}

TEST(StartupTest, BannerAndHold) {
  Harness h;
  int reads = 0;
  // The source counts its own calls, so the test can tell how many readings start-up took as well
  // as control what each one returned.
  h.os.clock.set_source([&] {
    // Seconds 10, 10, 11, 11, 11, 12: the third difference is at read 6.
    static const int secs[] = {10, 10, 11, 11, 11, 12, 13, 14};
    // Only the seconds move. The index stops at 7, so any reading after the eighth repeats second
    // 14 instead of running off the array.
    platform::DateTime t{1992, 6, 1, 9, 0, secs[std::min(reads, 7)], 0};
    ++reads;
    return t;
  });
  start_screen(*h.ctx);
  // Six readings for the hold, one for the date.
  EXPECT_EQ(reads, 7);
  EXPECT_TRUE(contains(shown(h), "DIRVAULT disk indexing program version 5.22 - May 29, 1992"));
  EXPECT_TRUE(contains(shown(h), "Standard version for most MS/PC-DOS machines"));
  // The year is kept as two digits, 1992 as 92, while the month counts from 1.
  EXPECT_EQ(h.ctx->prog.today_year, 92);
  EXPECT_EQ(h.ctx->prog.today_month, 6);
  EXPECT_FALSE(contains(shown(h), "You have not initialized the date properly."));
}

// Each edition names itself in the banner, and only itself.
TEST(StartupTest, BannerOfEachEdition) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended);
    Harness h;
    h.ctx->prog.extended = extended;
    start_screen(*h.ctx);
    const std::string want = extended ? "Extended" : "Standard";
    const std::string other = extended ? "Standard" : "Extended";
    EXPECT_TRUE(contains(shown(h), "DIRVAULT disk indexing program version 5.22 - May 29, 1992"));
    EXPECT_TRUE(contains(shown(h), want + " version for most MS/PC-DOS machines")) << shown(h);
    // The edition's word has to be part of the search, because the title line above it also
    // contains "version".
    EXPECT_FALSE(contains(shown(h), other + " version")) << shown(h);
  }
}

// The name dirvaultx, or -x or --extended as the first argument only,
// choose the extended edition; the option is taken off the arguments.
TEST(StartupTest, EditionFromTheNameAndTheFirstArgument) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    bool extended;
    // What must be left of `args` afterwards, in the same order.
    std::vector<std::string> rest;
  };
  // Just the last part of the program's path counts, and it must match whole:
  // /opt/dirvaultx/dirvault and dirvaultx2 both stay standard. The option is case-sensitive, so -X
  // is left in place as an ordinary argument. A leading -x is removed even when the name has
  // already chosen the edition, as in dirvaultx -x -h, which leaves -h.
  const Case cases[] = {
      {"dirvault", {}, false, {}},
      {"/usr/bin/dirvault", {"WORK.CNF", "="}, false, {"WORK.CNF", "="}},
      {"/usr/bin/dirvaultx", {}, true, {}},
      {"dirvaultx", {"WORK.CNF", "="}, true, {"WORK.CNF", "="}},
      {"./dirvault", {"-x"}, true, {}},
      {"dirvault", {"--extended", "WORK.CNF", "MY.DIR"}, true, {"WORK.CNF", "MY.DIR"}},
      {"dirvault", {"-x", "--find", "*.TXT"}, true, {"--find", "*.TXT"}},
      {"dirvaultx", {"-x", "-h"}, true, {"-h"}},
      {"dirvault", {"WORK.CNF", "-x"}, false, {"WORK.CNF", "-x"}},
      {"dirvault", {"-X"}, false, {"-X"}},
      {"/opt/dirvaultx/dirvault", {}, false, {}},
      {"dirvaultx2", {}, false, {}},
      {"", {}, false, {}},
  };
  for (const Case& c : cases) {
    // take_edition removes the option from the vector it is given, so it works on a copy and the
    // table stays constant.
    std::vector<std::string> args = c.args;
    SCOPED_TRACE(std::string(c.program) + " " + (args.empty() ? "" : args[0]));
    EXPECT_EQ(take_edition(c.program, args), c.extended);
    EXPECT_EQ(args, c.rest);
  }
}

// A clock that stands still ends the hold after its waits, which a test
// clock lets pass at once: no real seconds go by.
TEST(StartupTest, HoldOnAStoppedClockEndsWithoutRealWaiting) {
  Harness h;
  h.set_clock(2026, 12, 21, 12, 0, 0, false);
  // Taken from the real monotonic clock, not the harness's one, and after the set-up, so that
  // start_screen alone is timed.
  const auto start = std::chrono::steady_clock::now();
  start_screen(*h.ctx);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(contains(shown(h), "DIRVAULT disk indexing program version 5.22 - May 29, 1992"));
}

// --help (or -h) and --version print on standard output and say the
// program is done; anything else (also --help after another argument) runs
// it.
TEST(StartupTest, HelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    // 0 means the text was printed and the program is done; -1 means it should go on and run.
    int status;
    const char* shows;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: dirvault [CONFIGURATION [DATABASE]]"},
      {{"--help"}, 0, "3000 files, 600 subdirectories and 300 disks"},
      {{"--help"}, 0, "dirvault -x | --extended [CONFIGURATION [DATABASE]]"},
      {{"--help"},
       0,
       "The extended edition (-x or --extended as the first argument, or the name\ndirvaultx)"},
      {{"-h"}, 0, "Usage: dirvault [CONFIGURATION [DATABASE]]"},
      {{"--version"}, 0, "dirvault 5.22 (May 29, 1992)\n"},
      {{}, -1, ""},
      {{"WORK.CNF", "--help"}, -1, ""},
      {{"WORK.CNF", "-h"}, -1, ""},
      {{"-hx"}, -1, ""},
  };
  for (const Case& tc : cases) {
    platform::Process process;
    std::string out, err;
    // The sinks append, so output that arrives in several pieces is still compared as one text.
    process.stdout_sink = [&](std::string_view t) { out += t; };
    process.stderr_sink = [&](std::string_view t) { err += t; };
    EXPECT_EQ(command_line_info(process, tc.args), tc.status);
    EXPECT_TRUE(contains(out, tc.shows)) << out;
    // An empty `shows` matches anything, so the rows that go on to run need this check to prove
    // that nothing was printed.
    if (tc.status < 0) {
      EXPECT_EQ(out, "");
    }
    EXPECT_EQ(err, "");
  }
}

// A 1991 clock asks; N ends the program before any file is read, Y goes on.
TEST(StartupTest, DateBefore1992) {
  for (char answer : {'N', 'Y'}) {
    SCOPED_TRACE(answer);
    Harness h;
    h.set_clock(1991, 12, 31);
    // The archive width of 7 is a marker: it shows up in the settings only if this file was read.
    // The N case, which expects it to be absent, also confirms that 7 is not the default.
    h.mount_temp('C').write("DIRVAULT.CNF",
                            test::config_file_with([](Context& c) { c.set.width_archive = 7; }));
    // Takes the place of the database load, so the test needs no database file.
    h.ctx->hooks.getdvx = [](Context&, int, const LoadFilter&) { return 1; };
    h.dev.type(std::string(1, answer));
    int status = exit_status([&] { run_dirvault(*h.ctx, {}); });
    EXPECT_TRUE(contains(shown(h), "You have not initialized the date properly."));
    const bool config_read = h.ctx->set.width_archive == 7;
    if (answer == 'N') {
      EXPECT_EQ(status, 1);
      EXPECT_FALSE(config_read);
      // The names are still unset, which shows that the date question comes before they are built.
      EXPECT_TRUE(h.ctx->prog.cnf_file_name.empty());
    } else {
      // Start-up went on to the configuration; the empty key queue then
      // ends the run in the main menu.
      EXPECT_TRUE(config_read);
      EXPECT_EQ(h.ctx->prog.today_year, 91);
    }
  }
}

// The whole start-up with the command line: the configuration read, the
// database read with the given name, and the main menu.
TEST(StartupTest, CommandLineReachesTheLoads) {
  Harness h;
  h.mount_temp('C').write("WORK.CNF",
                          test::config_file_with([](Context& c) { c.set.width_archive = 7; }));
  std::string db_at_load;
  bool given_at_load = false;
  // The hook records the name and the flag at the moment of the load, because the flag has changed
  // again by the time the run is over.
  h.ctx->hooks.getdvx = [&](Context& c, int, const LoadFilter&) {
    db_at_load = c.prog.db_file_name;
    given_at_load = c.prog.db_name_given;
    return 0;
  };
  // The status is ignored; what matters is the state that the run leaves behind.
  exit_status([&] { run_dirvault(*h.ctx, {"WORK.CNF", "="}); });
  EXPECT_EQ(h.ctx->prog.cnf_file_name, "C:\\WORK.CNF");
  EXPECT_EQ(h.ctx->set.width_archive, 7);  // read without asking for the name
  EXPECT_EQ(db_at_load, "C:\\WORK.DIR");
  EXPECT_TRUE(given_at_load);
  // The flag was true inside the hook and is false now: a name from the command line serves for
  // one load.
  EXPECT_FALSE(h.ctx->prog.db_name_given);
  EXPECT_TRUE(h.ctx->cat.has_tables());
}

TEST(QuitTest, AsksOnlyWhenItMust) {
  struct Case {
    const char* what;
    bool unsaved;
    int disks;
    bool quick;
    std::string keys;
    int status;  // -1: stays in the program
    bool asked;
    bool warned;
  };
  // A quick exit asks only if there are unsaved changes and at least one disk; a plain quit asks
  // each time. Enter takes the default, which is No when data would be lost and Yes otherwise: one
  // unsaved disk and Enter stays in the program, one saved disk and Enter leaves with status 0.
  const Case cases[] = {
      {"quick, nothing unsaved", false, 1, true, "", 0, false, false},
      {"quick, unsaved but empty", true, 0, true, "", 0, false, false},
      {"quick, unsaved: default No", true, 1, true, "\r", -1, true, true},
      {"quick, unsaved, Y", true, 1, true, "Y", 0, true, true},
      {"quit, nothing unsaved: default Yes", false, 1, false, "\r", 0, true, false},
      {"quit, nothing unsaved, N", false, 0, false, "N", -1, true, false},
      {"quit, unsaved: default No", true, 2, false, "\r", -1, true, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    Harness h;
    h.ctx->cat.unsaved = tc.unsaved;
    h.ctx->cat.disk_count = static_cast<uint16_t>(tc.disks);
    h.dev.type(tc.keys);
    // The inner check is reached only if quit_program returns, which gives -1 here. When it ends
    // the program, the exception skips that check and carries the status out.
    int status = exit_status([&] { EXPECT_EQ(quit_program(*h.ctx, tc.quick), 0); });
    EXPECT_EQ(status, tc.status);
    EXPECT_EQ(contains(shown(h), "Return to DOS? "), tc.asked);
    EXPECT_EQ(contains(shown(h), "Warning: in-memory data has not been saved to disk"), tc.warned);
    // Every typed key must have been used, so a question that was never asked shows up as a
    // leftover key.
    EXPECT_TRUE(h.dev.input.empty());
  }
}

TEST(PostCommandCheckTest, EmptyCatalogueOnceLowMemoryEveryTime) {
  Harness h;
  h.os.memory.set_override(3000);
  // A pending break is set beforehand to see that the check clears it.
  h.ctx->con.kbd.user_break = 1;
  post_command_check(*h.ctx);
  EXPECT_EQ(h.ctx->con.kbd.user_break, 0);
  std::string first = shown(h);
  EXPECT_TRUE(contains(first, "No database loaded"));
  EXPECT_TRUE(contains(first, "Warning, only 3000 bytes of memory left"));

  // Both the captured output and the screen are emptied; otherwise the first call's messages would
  // still be found after the second.
  h.dev.out.clear();
  scr_clear(h.ctx->con);
  post_command_check(*h.ctx);
  EXPECT_FALSE(contains(shown(h), "No database loaded"));
  EXPECT_TRUE(contains(shown(h), "Warning, only 3000 bytes of memory left"));

  // The opposite case, with a disk in the catalogue and no memory limit set: neither message
  // appears, and first_command is still true afterwards.
  Harness roomy;
  roomy.ctx->cat.disk_count = 1;
  post_command_check(*roomy.ctx);
  EXPECT_FALSE(contains(shown(roomy), "No database loaded"));
  EXPECT_FALSE(contains(shown(roomy), "bytes of memory left"));
  EXPECT_TRUE(roomy.ctx->prog.first_command);
}

TEST(PushToDosTest, PromptChangedOnceAndTerminalGivenBack) {
  Harness h;
  // /bin/true ends at once with success, so the shell returns without anyone typing EXIT.
  h.os.env.isolate({{"COMSPEC", "/bin/true"}, {"PROMPT", "$p$g"}});
  ASSERT_EQ(push_to_dos(*h.ctx), 0);
  const std::string prompt = "type EXIT to return to Dirvault$_$p$g";
  EXPECT_EQ(h.os.env.get("PROMPT"), prompt);
  // The second call finds the text already at the front of PROMPT and must not add it again.
  ASSERT_EQ(push_to_dos(*h.ctx), 0);
  EXPECT_EQ(h.os.env.get("PROMPT"), prompt);
  EXPECT_TRUE(contains(h.dev.out,
                       "\nLoading secondary command processor, type EXIT to return to DIRVAULT\n"));
  // One suspend and one resume for each of the two calls.
  EXPECT_EQ(h.dev.suspends, 2);
  EXPECT_EQ(h.dev.resumes, 2);
  EXPECT_FALSE(contains(shown(h), "Error executing program"));
}

TEST(PushToDosTest, PromptSettingAndShellChoice) {
  struct Case {
    std::map<std::string, std::string> env;
    int shell_prompt;
    // nullopt means that PROMPT is not set at all, which differs from an empty value.
    std::optional<std::string> prompt;
  };
  // With the setting on and no PROMPT, the reminder is followed by $n$g, the drive letter and ">".
  // With it off, an existing "x" is left alone and a missing PROMPT is not created.
  const Case cases[] = {
      {{{"COMSPEC", "/bin/true"}}, 1, "type EXIT to return to Dirvault$_$n$g"},
      {{{"COMSPEC", "/bin/true"}, {"PROMPT", "x"}}, 0, "x"},
      {{{"SHELL", "/bin/true"}}, 0, std::nullopt},  // no COMSPEC: SHELL
  };
  for (const Case& tc : cases) {
    Harness h;
    h.os.env.isolate(tc.env);
    h.ctx->set.shell_prompt = tc.shell_prompt;
    ASSERT_EQ(push_to_dos(*h.ctx), 0);
    EXPECT_EQ(h.os.env.get("PROMPT"), tc.prompt);
    EXPECT_FALSE(contains(shown(h), "Error executing program"));
  }
}

TEST(PushToDosTest, ShellThatCannotRunIsReported) {
  Harness h;
  h.os.env.isolate({{"COMSPEC", "/nonexistent/command"}});
  // This key answers the error message; the check for an empty queue below shows that the message
  // did wait for it.
  h.dev.keys({' '});
  // The result is 0 even though the shell could not be started; the failure is reported on the
  // screen alone.
  ASSERT_EQ(push_to_dos(*h.ctx), 0);
  EXPECT_TRUE(contains(shown(h), "Error executing program or unable to load "));
  EXPECT_TRUE(contains(shown(h), "/nonexistent/command"));
  EXPECT_TRUE(h.dev.input.empty());
  // The terminal is taken back after a failed start too, or the program would go on without its
  // screen.
  EXPECT_EQ(h.dev.resumes, 1);
}

}  // namespace
}  // namespace dv
