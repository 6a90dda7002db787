// The console state shared by all four programs: the screen, the keyboard
// and the prompts. One instance lives in each program's context; every
// console routine takes it by reference.
#pragma once
#include <functional>
#include <string>

#include "console/keyboard_state.h"
#include "console/screen_state.h"
#include "platform/device.h"
#include "platform/platform.h"

namespace dv {

// Destination 0 of the screen writers: the current output device of a
// listing (printer, disk file or screen listing). Null means the screen.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view text) = 0;
};

struct PromptState {
  int insert_mode = 0;    // 0 overtype, 1 insert; shared by all fields
  int esc_aborted = 0;    // set when Escape ended the last edit
  int bad_number = 0;     // set by get_number on a malformed entry
  int date_style = 0;     // field order of get_date (0..3)
  bool tab_popup = true;  // main program: file-name prompts offer the TAB popup
};

struct Console {
  explicit Console(platform::Platform& os_) : os(os_) {}

  platform::Platform& os;
  platform::VideoBuffer video;  // the direct methods' video memory
  ScreenState scr;
  KeyboardState kbd;
  PromptState prm;
  OutputSink* listing = nullptr;
  int wrap_indent = 0;  // blanks after control code 0x01 ("Indentation for Wrapped lines")

  // Hooks set by the program: the configuration save offered by the macro
  // editor, and the TAB file browser of the file-name prompts.
  std::function<void(Console&)> save_config;
  std::function<int(Console&, std::string& name)> file_browser;
  // Run when a hang-up or termination signal ends the program, after the
  // terminal is given back: keeps what must not be lost (the main program
  // writes unsaved data to its rescue file).
  std::function<void(Console&)> rescue;
  // The report file being written (a DOS path, empty when none): a
  // termination that ends the program before the report is closed removes
  // it rather than leave half a report.
  std::string unfinished_file;
  // When set, every scr_message text also goes here (the command-line
  // modes put them on standard error, as no screen shows them).
  std::function<void(std::string_view text)> message_log;
};

// Restores the terminal and ends the program with `status` through the
// platform (whose exit a test replaces), or, when a deferred termination
// (SIGTERM, SIGHUP, input that has ended) is ending it, runs the rescue and
// ends it with status 1. Never returns.
[[noreturn]] void program_exit(Console& con, int status);

// The safe point's work of a termination, once: the rescue (unsaved data to
// its file) and the removal of an unfinished report file. A wait that must
// do it while something else still runs (the command processor) calls it
// there; program_exit calls it otherwise.
void run_rescue(Console& con);

// A safe point outside a key wait: a deferred termination that has begun
// ends the program now, through program_exit.
void end_if_terminating(Console& con);

// Holds the banner: waits until the clock's seconds have differed from the
// previous reading three times (the first reading counts), one to two
// seconds. Keys typed meanwhile are kept.
void hold_banner(Console& con);

}  // namespace dv
