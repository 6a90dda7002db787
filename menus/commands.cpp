// The command dispatcher: menu items carry command numbers as data, and this
// table maps each number to the entry routine of the part that owns it.
#include <iterator>

#include "comments/comments.h"
#include "comments/import.h"
#include "config/config_file.h"
#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "core/catalog.h"
#include "core/database.h"
#include "core/maintenance.h"
#include "find/find.h"
#include "indexing/indexing.h"
#include "menus/menu.h"
#include "report/labels.h"
#include "report/listing.h"
#include "report/printer_def.h"
#include "report/volumes.h"

namespace dv {

namespace {

using Handler = int (*)(Context&, int argument);

// A handler's answer when the routine it calls is not there.
constexpr int kMissing = -1;

// One row of the dispatch table. With own_result false, run_command replaces the handler's value
// by 0, so a row whose caller must see the result needs true. kMissing is caught before that
// choice and reads as 1 in both cases.
struct Command {
  CommandNumber number;
  Handler run;      // null: not built yet, answers as an unknown number
  bool own_result;  // the dispatcher passes the command's result on
};

// Start-up's routines sit above the menus and are reached through hooks.
int banner(Context& ctx, int) {
  // The hook may be unset; kMissing then makes run_command answer 1, as for an unknown number.
  if (!ctx.hooks.show_banner) return kMissing;
  ctx.hooks.show_banner(ctx);
  return 0;
}

// Argument 1 reaches the hook as true, other values as false. The row for this handler has
// own_result false, so the hook's result is not passed on by run_command.
int quit(Context& ctx, int argument) {
  return ctx.hooks.quit_program ? ctx.hooks.quit_program(ctx, argument == 1) : kMissing;
}

int shell(Context& ctx, int) {
  return ctx.hooks.push_to_dos ? ctx.hooks.push_to_dos(ctx) : kMissing;
}

// Sorts the kinds by two ranges of the enum, so the order of its values matters: a new kind placed
// between two bounds goes to that range's routine, and one outside both answers kMissing.
int listing(Context& ctx, int kind) {
  if (kind >= kListFind && kind <= kListTextSearch) return find_files(ctx, kind);
  return kind >= kListSelect && kind <= kListUnique ? list_files(ctx, kind) : kMissing;
}

int columns(Context& ctx, int kind) {
  return kind == kListSelect || kind == kListCovers ? list_columns(ctx, kind) : kMissing;
}

constexpr Command kCommands[] = {
    {kCmdBanner, banner, false},
    {kCmdComments, [](Context& ctx, int a) { return addcom(ctx, a); }, false},
    {kCmdSizeLimits, [](Context& ctx, int a) { return apply_size_limits(ctx, a); }, true},
    // The extended edition counts on one line where the standard edition
    // pages its "No files match " lines.
    {kCmdIndex,
     [](Context& ctx, int a) {
       // The other fields keep their defaults: the user drives the run at the keyboard, and with
       // `show` unset the counts are rewritten in place on the screen.
       IndexDriving driving;
       driving.progress_line = ctx.prog.extended;
       return diskadd(ctx, a, driving);
     },
     false},
    {kCmdApplyDisplay,
     [](Context& ctx, int) {
       scr_apply_display(ctx.con, ctx.con.scr.menu_method);
       return 0;
     },
     false},
    {kCmdShell, shell, false},
    {kCmdQuit, quit, false},
    {kCmdListFiles, listing, false},
    {kCmdLoadConfig, [](Context& ctx, int a) { return getconf(ctx, a); }, true},
    {kCmdGetDatabase, [](Context& ctx, int a) { return getdvx(ctx, a); }, false},
    {kCmdLabelDisk, [](Context& ctx, int) { return label_disk(ctx); }, false},
    {kCmdPrintLabels, [](Context& ctx, int) { return print_labels(ctx); }, false},
    {kCmdListDirectory, [](Context& ctx, int) { return list_directory(ctx); }, false},
    {kCmdMacros, [](Context& ctx, int a) { return edit_macros(ctx.con, a); }, false},
    {kCmdPrinterDef, [](Context& ctx, int a) { return read_printer_def(ctx, a != 0); }, true},
    {kCmdPurgeDuplicates, [](Context& ctx, int) { return purge_dups(ctx); }, false},
    {kCmdSaveConfig, [](Context& ctx, int) { return save_config(ctx); }, false},
    {kCmdSaveDatabase, [](Context& ctx, int) { return save_database(ctx); }, false},
    {kCmdClearCatalog, [](Context& ctx, int) { return clear_catalog(ctx); }, false},
    {kCmdRemoveDisks, [](Context& ctx, int) { return remove_disks(ctx); }, false},
    {kCmdRenameDisk, [](Context& ctx, int a) { return rename_disk(ctx, a == 1); }, false},
    {kCmdStatistics,
     [](Context& ctx, int) {
       show_statistics(ctx);
       return 0;
     },
     false},
    {kCmdAnalysisColumns, [](Context& ctx, int) { return list_analysis_columns(ctx); }, false},
    {kCmdColumns, columns, false},
    {kCmdVolumeList, [](Context& ctx, int) { return vollist(ctx, kVolumesFull); }, false},
    {kCmdQuickVolumes, [](Context& ctx, int) { return vollist(ctx, kVolumesQuick); }, false},
    {kCmdImport, [](Context& ctx, int) { return dvimport(ctx); }, false},
    {kCmdColours, [](Context& ctx, int) { return set_colours(ctx.con); }, false},
    {kCmdDateStyle,
     [](Context& ctx, int) {
       apply_date_style(ctx);
       return 0;
     },
     false},
};

// Searches by number, so the rows may stand in any order; of two rows with one number the first
// would win. The pointer leads into the static table and stays valid.
const Command* find_command(int number) {
  for (const Command& c : kCommands)
    if (c.number == number) return &c;
  return nullptr;
}

}  // namespace

// The hooks work on the context they are called with, not on the one they were installed in. The
// volume order is set to 0 before vollist runs and is left at 0 afterwards.
void install_command_hooks(Context& ctx) {
  ctx.hooks.list_duplicate_volumes = [](Context& c) {
    c.sel.volume_order = 0;
    vollist(c, kVolumesDuplicates);
  };
  ctx.hooks.comment_new_entries = [](Context& c) { addcom(c, kCommentList); };
}

bool command_known(int number) { return find_command(number) != nullptr; }

// Answers 1 for a number without a row, a row without a handler, or kMissing. Otherwise the answer
// is 0 unless the row passes its own result on: a diskadd that returns 1 for an aborted run still
// gives 0 here.
int run_command(Context& ctx, int number, int argument) {
  const Command* c = find_command(number);
  if (c == nullptr || c->run == nullptr) return 1;
  const int result = c->run(ctx, argument);
  if (result == kMissing) return 1;
  return c->own_result ? result : 0;
}

}  // namespace dv
