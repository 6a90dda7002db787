// The main program's life: start-up in its fixed order (screen, banner, date
// check, file names, configuration and database), the main menu, and the
// ways out (quit, the DOS shell and back).
#include "dirvault/startup.h"

#include <cstdio>
#include <memory>

#include "config/config_file.h"
#include "config/config_items.h"
#include "config/file_names.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/catalog.h"
#include "core/database.h"
#include "dirvault/shell.h"
#include "indexing/browse.h"
#include "menus/menu.h"
#include "menus/menus.h"
#include "platform/terminal.h"

namespace dv {
namespace {

// The banner and the --version text both take the version and date from these two constants, so
// the two always agree.
constexpr const char* kVersion = "5.22";
constexpr const char* kReleaseDate = "May 29, 1992";
// The banner's edition line: "Standard version" or "Extended version", then
// this.
constexpr const char* kEditionRest = " version for most MS/PC-DOS machines";

// A year before 1992 asks whether to go on; No ends the program with
// status 1 (it did not run to its end).
void check_date(Context& ctx) {
  // The three date fields are filled in before the early return, so they are set whether or not
  // the question is asked.
  platform::DateTime now = ctx.os.clock.now();
  // Years are counted from 1900 and not cut to two digits: 1992 gives 92 and 2005 gives 105, so
  // the comparison below still holds after 1999.
  ctx.prog.today_year = now.year - 1900;
  ctx.prog.today_month = now.month;
  ctx.prog.today_day = now.day;
  if (ctx.prog.today_year >= 92) return;
  scr_puts(ctx.con,
           "You have not initialized the date properly.  This will mess up the\n"
           "date indexed field if you add a new disk to the database, as well\n"
           "as giving an incorrect creation date for any volume labels written.\n\n\n"
           "Do you want to continue? ");
  scr_alert(ctx.con);
  // Anything but a clear yes (1) ends the program. The screen is restored first, as in
  // quit_program.
  if (ask_yes_no(ctx.con, 0) != 1) {
    scr_restore(ctx.con);
    program_exit(ctx.con, 1);
  }
}

}  // namespace

// Must run before the menus do, since they reach these routines only through ctx.hooks. The first
// four entries are routines of this file; the three installers add those of other modules.
void install_startup_hooks(Context& ctx) {
  ctx.hooks.show_banner = show_banner;
  ctx.hooks.quit_program = quit_program;
  ctx.hooks.push_to_dos = push_to_dos;
  ctx.hooks.post_command_check = post_command_check;
  install_config_hooks(ctx);
  install_file_browser(ctx);
  install_command_hooks(ctx);
}

// Reads ctx.prog.extended, so the edition has to be stored in the context before start-up begins;
// dirvault_main does that right after creating it. The whole text is built first and written in
// one call.
void show_banner(Context& ctx) {
  std::string text = "\nDIRVAULT disk indexing program version ";
  text += kVersion;
  text += " - ";
  text += kReleaseDate;
  text += '\n';
  text += ctx.prog.extended ? "Extended" : "Standard";
  text += kEditionRest;
  text += '\n';
  scr_puts(ctx.con, text);
}

void start_screen(Context& ctx) {
  Console& con = ctx.con;
  // The version this platform reports is fixed; DOS 3 and later let the
  // critical-error handler answer "fail".
  con.scr.crit_action = ctx.prog.dos_version >= 300 ? 3 : 0;
  // An empty catalogue with nothing unsaved is the state that quit_program and post_command_check
  // test: quick quit asks nothing from here until a disk is present and unsaved.
  ctx.cat.file_count = 0;
  ctx.cat.disk_count = 0;
  ctx.cat.unsaved = false;
  // Ctrl-Break checking stays off for the whole run: a break only sets the
  // user-break flag, which the keyboard layer takes from the device.
  scr_apply_display(con, -1);
  con.listing = nullptr;  // output goes to the screen
  scr_clear(con);
  show_banner(ctx);
  // The hint appears only with the DOS method and 25 rows or more; it has to be written before
  // scr_show so that it is drawn together with the banner.
  if (con.scr.method == kMethodDos && con.scr.rows > 24)
    scr_puts(con,
             "If you see garbage characters below, see the overview section of the manual.\n\n");
  scr_show(con);  // the direct methods draw only when asked
  hold_banner(con);
  // Last, because the question needs a working screen and a No ends the program here, before file
  // names or configuration are touched.
  check_date(ctx);
}

// The defaults are set first and the arguments then replace them by position: the first is the
// configuration, the second the database. With no arguments both defaults stand.
void build_file_names(Context& ctx, const std::vector<std::string>& args) {
  ProgramState& p = ctx.prog;
  default_file_names(ctx);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only the first surplus argument is named, because the loop ends here: with A B C D the
    // message mentions C and says nothing of D.
    if (i >= 2) {
      scr_puts_line(ctx.con, "Extra command line parameter(s) starting with " + a + " ignored");
      break;
    }
    std::string& name = i == 0 ? p.cnf_file_name : p.db_file_name;
    // Depends on the position alone, so "*" and "=" count as a given database name too.
    if (i == 1) p.db_name_given = true;
    // As the first argument "=" changes nothing. As the second it derives the name from
    // cnf_file_name, which the previous pass has already settled, so the arguments must be handled
    // in order.
    if (a == "=") {
      if (i == 1) name = merge_file_name(".DIR", p.cnf_file_name, "");
      continue;
    }
    apply_name_argument(name, a);
  }
}

void run_dirvault(Context& ctx, const std::vector<std::string>& args) {
  // Every setting starts at its default (the banner's colours included);
  // the size-limit routine sets them again before the configuration file.
  set_config_defaults(ctx);
  install_startup_hooks(ctx);
  // The screen comes before the file names because build_file_names may print its message about
  // surplus arguments there.
  start_screen(ctx);
  build_file_names(ctx, args);
  edit_macros(ctx.con, 0);
  int r = apply_size_limits(ctx, 0);
  // The flag set by build_file_names holds only through apply_size_limits; from here on the name
  // no longer counts as given on the command line.
  ctx.prog.db_name_given = false;
  if (r == 1) run_size_limits_menu(ctx);
  // The menu normally ends the program itself; should it return, leave
  // through the quit question.
  for (;;) {
    run_main_menu(ctx);
    // With quick false the question is always asked. If the user stays, the call returns and the
    // loop opens the main menu again.
    quit_program(ctx, false);
  }
}

void post_command_check(Context& ctx) {
  // The flag is cleared together with the message, so later calls with an empty catalogue stay
  // silent.
  if (ctx.prog.first_command && ctx.cat.disk_count == 0) {
    ctx.prog.first_command = false;
    scr_message(ctx.con, "No database loaded", kMsgNoAlert | kMsgNoWait);
  }
  long left = free_memory(ctx);
  // 4095 bytes still warn, 4096 do not. No flag is kept, so the warning comes back on each call
  // while memory is this low.
  if (left < 4096) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Warning, only %ld bytes of memory left", left);
    scr_message(ctx.con, buf, kMsgLastRow | kMsgNoAlert | kMsgNoWait);
  }
  // A break pressed during the last command must not carry over into the next one.
  ctx.con.kbd.user_break = 0;
}

int quit_program(Context& ctx, bool quick) {
  Console& con = ctx.con;
  // Unsaved changes in a catalogue without disks count as no loss, so they neither warn nor hold
  // up a quick quit.
  const bool safe = !ctx.cat.unsaved || ctx.cat.disk_count == 0;
  // Quick quit skips the question only when nothing would be lost. With unsaved disks it gets the
  // same warning and question as the ordinary quit.
  if (!(safe && quick)) {
    if (!safe) scr_message(con, "Warning: in-memory data has not been saved to disk\n", kMsgNoWait);
    scr_message(con, "\nReturn to DOS? ", kMsgNoAlert | kMsgNoWait);
    // The second argument differs with the risk: 1 when nothing would be lost, 0 when unsaved
    // disks are at stake. Any result but 1 keeps the program running.
    if (ask_yes_no(con, safe ? 1 : 0) != 1) return 0;
  }
  scr_restore(con);
  // Does not come back, which is why no return follows; callers see a return value only when the
  // user stays.
  program_exit(con, 0);
}

// Hands the terminal to the shell and takes it back in reverse order: screen restored, device
// suspended, shell run, device resumed, display applied again. The paths that end the program
// leave before the resume.
int push_to_dos(Context& ctx) {
  Console& con = ctx.con;
  platform::Environment& env = ctx.os.env;
  // value_or makes an unset variable look like an empty one, so either case falls through to the
  // next choice.
  std::string shell = env.get("COMSPEC").value_or("");
  if (shell.empty()) shell = env.get("SHELL").value_or("");
  if (shell.empty()) shell = "/bin/sh";

  scr_restore(con);
  // The new prompt stays in the environment, so prompt_changed keeps a second visit from putting
  // the hint in front of it again.
  if (ctx.set.shell_prompt && !ctx.prog.prompt_changed) {
    // In PROMPT notation $_ starts a new line, so the hint stands above the user's own prompt, or
    // above $n$g when none is set.
    env.set("PROMPT", "type EXIT to return to Dirvault$_" + env.get("PROMPT").value_or("$n$g"));
    ctx.prog.prompt_changed = true;
  }
  platform::ConsoleDevice* dev = ctx.os.device;
  // Without a device there is nothing to suspend, and the shell then runs with a default WaitStop.
  if (dev) {
    dev->suspend();
    dev->write_stdout("\nLoading secondary command processor, type EXIT to return to DIRVAULT\n");
  }
  // The wait for the shell is a safe point: a termination writes the
  // rescue while the shell still runs, then ends the shell and the program.
  platform::WaitStop stop;
  if (dev) {
    stop.fd = dev->termination_wake_fd();
    stop.before_end = [&con] { run_rescue(con); };
  }
  // The environment is passed explicitly so that the shell sees the PROMPT set above.
  int status = platform::run_program(shell, env.all(), stop);
  if (status == platform::kProgramStopped) program_exit(con, 1);
  // The shell may have ended by the same hang-up.
  end_if_terminating(con);
  if (dev) dev->resume();

  scr_apply_display(con, con.scr.method);
  // Only -1, a failure to start, is reported; the exit status of a shell that did run is ignored.
  if (status == -1) {
    scr_message(con, "Error executing program or unable to load ",
                kMsgNoAlert | kMsgLastRow | kMsgNoWait);
    // The path follows the first message at the cursor. Only this second call lacks kMsgNoWait, so
    // the two halves read as one message.
    scr_message(con, shell, kMsgNoAlert | kMsgAtCursor);
  }
  scr_raw_mode(con, 1);
  return 0;
}

// Looks at the first argument only: after a configuration name, --help is not recognised and -1 is
// returned.
int command_line_info(const platform::Process& process, const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  if (args[0] == "--version") {
    process.write_stdout(std::string("dirvault ") + kVersion + " (" + kReleaseDate + ")\n");
    return 0;
  }
  // -h is no configuration file anyone names: it asks for help as well.
  if (args[0] != "--help" && args[0] != "-h") return -1;
  process.write_stdout(
      "Usage: dirvault [CONFIGURATION [DATABASE]]\n"
      "       dirvault -x | --extended [CONFIGURATION [DATABASE]]\n"
      "       dirvault --find SPEC... | --search TEXT... | --volumes\n"
      "                [--db FILE] [--csv] [--sort KEYS] [--extended]\n"
      "       dirvault --html FOLDER [--db FILE] [--extended]\n"
      "       dirvault --index DRIVE... [--db FILE] [--label NAME] [--extended]\n"
      "       dirvault --help | -h | --version\n"
      "\n"
      "Catalogues disks (directories, USB sticks, floppy images): volume names,\n"
      "space, the directory tree, every file and the members of archives, with\n"
      "comments and categories, in one database file; full-screen menus.\n"
      "\n"
      "  CONFIGURATION  configuration file (default DIRVAULT.CNF in the current\n"
      "                 directory, or $DVXICNF); * keeps the default\n"
      "  DATABASE       database file (default DIRVAULT.DIR, or $DVXIDIR); * keeps\n"
      "                 the default, = takes the configuration's name with .DIR\n"
      "\n"
      "The extended edition (-x or --extended as the first argument, or the name\n"
      "dirvaultx) says so in its banner and keeps settings of its own in a file\n"
      "beside the configuration file, of its name with .CNX: long names kept as\n"
      "comments, the archive formats of today (TAR and its compressed forms, 7Z,\n"
      "RAR, CAB, CPIO, XAR, ISO, JAR and the other ZIP-based ones), PNG, JPEG and\n"
      "WEBP pictures, and how much of one compressed archive is read. Its size-\n"
      "limits menu keeps the longest comment and category only. It reads and\n"
      "writes the configuration and database files the standard edition does.\n"
      "\n"
      "From the shell (no screen; the answer on standard output):\n"
      "  --find SPEC...    files matching any pattern (*.EXE, READ??.*),\n"
      "                    archive members included\n"
      "  --search TEXT...  files whose name, extension, comment or category hold\n"
      "                    any of the texts (case does not matter)\n"
      "  --volumes         one line per disk, in name order\n"
      "  --html FOLDER     the catalogue as a site with search, for any browser\n"
      "                    (replaces only a folder an earlier --html wrote)\n"
      "  --db FILE         the database (default as above)\n"
      "  --csv             export lines (comma, strings quoted) instead of listing\n"
      "                    lines\n"
      "  --sort KEYS       sort keys as the sort prompt takes them, e.g. 3,1,-6\n"
      "  Output fields, date and name style come from the configuration file.\n"
      "  Exit status: 0 found, 1 nothing found, 2 usage error or unreadable\n"
      "  database (the reason on standard error).\n"
      "\n"
      "  --index DRIVE...  index the disks in the drives (A: B:), a changer disk\n"
      "                    after disk, and save the database; nothing is asked\n"
      "  --label NAME      with --index: the name of the first disk without a label\n"
      "  Exit status: 0 all indexed, 1 some disk not indexed (said on standard\n"
      "  error), 2 nothing done.\n"
      "\n"
      "Environment:\n"
      "  DVXDRIVES  drive mounts, LETTER=DIRECTORY or image, separated by ;\n"
      "             e.g. 'A=/srv/floppies/*.img;B=/media/usb' (default: C: is the\n"
      "             current directory, Z: is /)\n"
      "  DVXICNF, DVXIDIR  default configuration and database file names\n"
      "  DVXDISP    screen method: D, M, C, E or V\n"
      "  DVXPRINT   printer definition file; DVXLP  print command (default lp)\n"
      "\n");
  // The limits are read from the configuration items' defaults, so the help follows a change
  // there. The result is dereferenced unchecked, so each name passed must be an existing item.
  auto limit = [](const char* name) { return std::to_string(config_item(name)->def); };
  process.write_stdout("The catalogue holds " + limit("limit_files") + " files, " +
                       limit("limit_subdirs") + " subdirectories and " + limit("limit_disks") +
                       " disks until\nthe limits are raised: Change cOnfiguration info, SiZe "
                       "limits (at most\n" +
                       std::to_string(kMaxTable) + " each), then Save configuration file.\n");
  return 0;
}

bool take_edition(std::string_view program, std::vector<std::string>& args) {
  // Only the last path component counts: for /usr/bin/dirvaultx the slash is at 8 and the name
  // starts at 9. Without a slash the whole string is compared.
  const size_t slash = program.rfind('/');
  const bool by_name =
      program.substr(slash == std::string_view::npos ? 0 : slash + 1) == "dirvaultx";
  // Tested before the name, so that dirvaultx -x also loses the option; left in place it would be
  // taken for the configuration file.
  if (!args.empty() && (args[0] == "-x" || args[0] == "--extended")) {
    args.erase(args.begin());
    return true;
  }
  return by_name;
}

int dirvault_main(int argc, char** argv) {
  platform::Platform os;
  // With argc 0 both ends of the range are argv, which gives an empty list instead of stepping
  // past the end.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Has to come first: it removes the edition option, so that in "-x --help" the later tests find
  // --help in front.
  const bool extended = take_edition(argc > 0 ? argv[0] : "", args);
  if (int status = command_line_info(os.process, args); status >= 0) return status;

  std::string errors;
  os.drives.configure(os.env, &errors);
  // Errors in the drive settings are reported but do not stop the program.
  if (!errors.empty()) {
    if (errors.back() != '\n') errors += '\n';
    os.process.write_stderr(errors);
  }
  // Shell modes leave before a terminal device is created, so they also work where there is no
  // terminal.
  if (is_shell_mode(args)) return shell_main(os, args, ShellEnd::kExit, extended);
  std::unique_ptr<platform::ConsoleDevice> device = platform::make_terminal_device();
  // The platform gets a plain pointer while the local unique_ptr keeps ownership. Declared before
  // the context, the device is also destroyed after it.
  os.device = device.get();

  // Large: the context holds the whole program state.
  auto ctx = std::make_unique<Context>(os);
  ctx->prog.extended = extended;
  // Installed before the run, so that the rescue is in place by the time a catalogue can be loaded
  // or changed.
  install_rescue(*ctx);
  run_dirvault(*ctx, args);
  device->watch_break(nullptr);
  return 0;
}

}  // namespace dv
