// The program context: all program-wide state of one run, passed by
// reference. The four programs each make one; tests make a fresh one per case.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "config/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/printer_def.h"
#include "platform/platform.h"
#include "select/state.h"

namespace dv {

struct ProgramState {
  // The edition of this run: false the standard edition, true the extended
  // one (its name or the first argument chose it). Layers that behave
  // differently take it from here or as an argument.
  bool extended = false;
  int dos_version = 622;  // major * 100 + minor
  int today_year = 92;    // year - 1900
  int today_month = 1;
  int today_day = 1;
  std::array<char, 1024> work_buffer{};
  std::string cnf_file_name;
  std::string db_file_name;
  bool db_name_given = false;
  bool first_command = true;
  bool prompt_changed = false;
  bool previous_subset = false;  // selection "from previous subset" is possible
  // A database merge is under way: set by the merge question of getdvx and
  // kept across the configuration reload that "^G" runs in between.
  bool merging = false;
  // Columns of the last multi-column listing, offered as the next default.
  int column_count = 2;
  // The comment editor's help: 0 the function keys, 1 the keyboard macros.
  int comment_help = 0;
};

// State of the indexing run that other parts set (limit checks, memory stops).
struct IndexState {
  bool abort = false;
};

struct Context;
struct MenuTables;  // menus/menu.h

// Calls that go upward across the library layers, set by each program.
struct Hooks {
  // Loads the database (mode and filter as getdvx); a test may put its own
  // reader here.
  std::function<int(Context&, int mode, const LoadFilter& keep)> getdvx;
  // Start-up's routines the menu commands run (set by the program).
  std::function<void(Context&)> show_banner;
  std::function<int(Context&, bool quick)> quit_program;
  std::function<int(Context&)> push_to_dos;
  // Runs each time the main menu waits for a key.
  std::function<void(Context&)> post_command_check;
  // The volume listing in its duplicate-names mode, run after a merge.
  std::function<void(Context&)> list_duplicate_volumes;
  // The comment editor over the SelectionList, run by indexing after a
  // disk with "Auto-Comment" on.
  std::function<void(Context&)> comment_new_entries;
};

struct Context {
  explicit Context(platform::Platform& os_) : os(os_), con(os_) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  platform::Platform& os;
  Console con;
  Settings set;
  Catalog cat;
  ProgramState prog;
  IndexState idx;
  SelectState sel;
  PrinterDef printer;
  Hooks hooks;
  // The menus of this run, built by the menu engine on first use.
  std::shared_ptr<MenuTables> menus;
};

// Long names as comments: an entry whose 8.3 name was made from another
// name gets that name as its comment. The extended edition only, and there
// as its setting says.
inline bool keeps_long_names(const Context& ctx) {
  return ctx.prog.extended && ctx.set.extended.long_names != 0;
}

}  // namespace dv
