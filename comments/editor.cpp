// The full-screen comment editor: the fixed screen, the entry shown with
// its texts and the copy buffers, the two edit fields and the function
// keys. Every saved text goes into the catalogue at once.
#include <algorithm>
#include <string>

#include "comments/comments.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "find/find.h"
#include "select/select.h"

namespace dv {

namespace {

// Runs a full-screen session that takes the selected catalogue entries one at a time, shows their
// stored texts and lets the user type, copy or delete a comment and a category. addcom() makes the
// selection, checks memory and builds one Editor, whose walk() steps through the list and calls
// one_entry() for each stop. one_entry() loops on edit(), and the key that ends an edit decides
// what happens next. Typed texts stay in the Editor until save() puts them into the entry, while
// deletions change the entry directly; both mark the catalogue unsaved.
constexpr int kCategoryLen = 64;
constexpr int kHelpRow = 14;
constexpr int kLowMemory = 4096;
constexpr int kSpecsOption = 1;

enum Row : int {
  kRowTitle = 0,
  kRowMemory = 1,
  kRowName = 2,
  kRowSubdir = 3,
  kRowCopyComment = 5,
  kRowCopyCategory = 6,
  kRowComment = 8,
  kRowCategory = 9,
  kRowNewComment = 11,
  kRowNewCategory = 12,
};

// The function keys' help: the key, its description.
struct KeyHelp {
  int key;
  const char* text;
};
// Listed in screen order, two to a row: entries 2r and 2r+1 form row r, so F1 and F6 share the
// first row. Reordering the entries moves them on the screen.
constexpr KeyHelp kStandardHelp[10] = {
    {1, " - copy comment"},         {6, " - delete comment"}, {2, " - copy category"},
    {7, " - delete category"},      {3, " - copy both"},      {8, " - change search direction"},
    {4, " - skip to next"},         {9, " - view file"},      {5, " - add comment and advance"},
    {10, " - return to main menu"},
};
constexpr const char* kIbmOrder[10] = {
    " - copy comment",       " - delete comment", " - copy category",
    " - delete category",    " - copy both",      " - change search direction",
    " - skip to next",       " - view file",      " - add comment and advance",
    " - return to main menu"};

void trim_right(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// One Editor serves the whole addcom() call, so the copy buffers last from entry to entry and
// across a new list of patterns.
struct Editor {
  Context& ctx;
  Console& con;
  int mode;
  // Emptied at the start of each entry; they reach the catalogue only through save().
  std::string comment, category;            // the texts being typed
  std::string copy_comment, copy_category;  // the last saved this run
  int pos = 0;
  int dir = 1;
  bool on_category = false;

  // Texts start at column 13, so 80 columns leave a field of 64. The lower bound of 1 keeps the
  // width positive on a very narrow screen.
  int width() const { return std::max(con.scr.columns - 16, 1); }
  // The selection holds indexes into files, not entries. `pos` must lie in 0..selection_count-1,
  // which the loop in walk() ensures before one_entry() runs.
  FileEntry& entry() { return ctx.cat.files[ctx.cat.selection[static_cast<size_t>(pos)]]; }

  void text_at(int col, int row, std::string_view text) {
    scr_goto(con, col, row);
    scr_puts(con, text);
  }
  void value(int row, const std::string& text) {
    scr_goto(con, 13, row);
    scr_field(con, width(), text.c_str());
  }

  // Fills the rows from kHelpRow to the last but one with either the key help or the macro table,
  // as ctx.prog.comment_help says. The last row is left to draw_direction().
  void draw_help() {
    scr_clear_rows(con, kHelpRow, con.scr.rows - 2);
    if (ctx.prog.comment_help == 0) {
      for (int r = 0; r < 5; ++r) {
        scr_goto(con, 0, kHelpRow + r);
        for (int side = 0; side < 2; ++side) {
          const bool ibm = con.kbd.ibm_fkeys != 0;
          const int key = ibm ? 2 * r + side + 1 : kStandardHelp[2 * r + side].key;
          const char* text = ibm ? kIbmOrder[2 * r + side] : kStandardHelp[2 * r + side].text;
          scr_puts(con, "F" + std::to_string(key));
          scr_field(con, 37, text);
        }
      }
      const char* lines[2][2] = {
          {"ENTER  - comment/category toggle", "INSERT  - insert/overtype toggle"},
          {"Alt-F1 - toggle help", "Ctrl-END - delete to end"}};
      for (int r = 0; r < 2; ++r) {
        scr_goto(con, 0, kHelpRow + 5 + r);
        scr_field(con, 40, lines[r][0]);
        scr_field(con, 40, lines[r][1]);
      }
      return;
    }
    // The macro table: Alt+letter and its text, three columns.
    const int rows = 9;
    // The letters run down the columns, nine to each: K (i = 10) goes to row 14 + 1 and column 26.
    // Letters that would fall on the last row or below are skipped.
    for (int i = 0; i < 26; ++i) {
      const int r = kHelpRow + i % rows;
      if (r > con.scr.rows - 2) continue;
      scr_goto(con, (i / rows) * 26, r);
      scr_puts(con, std::string(1, static_cast<char>('A' + i)) + " ");
      scr_field(con, 22, macro_text(con, i).c_str());
    }
  }

  void draw_direction() {
    scr_goto(con, con.scr.columns - 36, con.scr.rows - 1);
    scr_role(con, 2);
    // Both texts are 20 characters long, so either one fully covers the other when the direction
    // changes.
    scr_puts(con, dir > 0 ? " Searching  forward " : " Searching backward ");
    scr_role(con, 0);
    show_insert_indicator(con);
  }

  void draw_screen() {
    scr_clear(con);
    scr_role(con, 0);
    text_at(31, kRowTitle, "Add comments menu");
    text_at(0, kRowName, "Disk id:");
    text_at(21, kRowName, "File name:");
    text_at(0, kRowSubdir, "Subdirectory:");
    text_at(0, kRowCopyComment, "Copy buffer:");
    text_at(0, kRowComment, "Current file:");
    text_at(0, kRowNewComment, "New comment:");
    text_at(0, kRowNewCategory, "   category:");
    draw_help();
    draw_direction();
  }

  void draw_entry() {
    FileEntry& e = entry();
    const Catalog& cat = ctx.cat;
    scr_goto(con, 0, kRowMemory);
    scr_clear_eol(con);
    const long free = free_memory(ctx);
    // This only warns; editing goes on.
    if (free < kLowMemory)
      text_at(20, kRowMemory, "Warning, only " + std::to_string(free) + " bytes of memory left");
    const DiskEntry* disk = linked_disk(cat, e);
    scr_goto(con, 9, kRowName);
    // Going through c_str() ends the name at its first NUL, or after 11 characters if there is
    // none.
    scr_field(con, 11, disk ? std::string(disk->name, 11).c_str() : "");
    scr_goto(con, 34, kRowName);
    scr_clear_eol(con);
    std::string name = std::string(e.name) + "." + e.ext;
    // An archive member is shown with its archive's name in brackets, when that archive is found.
    if (const FileEntry* a = e.is_member() ? linked_archive(cat, e) : nullptr)
      name += "  [" + std::string(a->name) + "." + a->ext + "]";
    scr_puts(con, name);
    scr_goto(con, 15, kRowSubdir);
    scr_clear_eol(con);
    const SubdirEntry* sd = linked_subdir(cat, e);
    scr_puts(con, sd ? sd->path : "");
    value(kRowCopyComment, copy_comment);
    value(kRowCopyCategory, copy_category);
    value(kRowComment, e.comment);
    value(kRowCategory, e.category);
    value(kRowNewComment, "");
    value(kRowNewCategory, "");
  }

  // The field in focus; returns the key that ended the edit.
  int edit() {
    std::string& text = on_category ? category : comment;
    const int len = on_category ? kCategoryLen : ctx.set.max_comment_len;
    return edit_field(con, len, width(), 13, on_category ? kRowNewCategory : kRowNewComment, text,
                      EF_AT_END | EF_EXT_RETURN | EF_SWALLOW);
  }

  // Replaces what was typed with the entry's own comment, or with the copy buffer when the entry
  // has none. The entry itself stays unchanged until save().
  void take_comment() {
    comment = entry().comment.empty() ? copy_comment : entry().comment;
    // The comparison is signed and the new size is held at 0 or more, so a negative limit gives an
    // empty text instead of a huge size.
    if (static_cast<int>(comment.size()) > ctx.set.max_comment_len)
      comment.resize(static_cast<size_t>(std::max(ctx.set.max_comment_len, 0)));
    value(kRowNewComment, comment);
  }
  void take_category() {
    category = entry().category.empty() ? copy_category : entry().category;
    if (category.size() > kCategoryLen) category.resize(kCategoryLen);
    value(kRowNewCategory, category);
  }

  // Deletes a stored text at once, without waiting for save(). An empty text returns early, so the
  // catalogue is not marked unsaved for nothing. The copy buffer is kept: F1 after F6 brings in
  // the last saved comment, not the deleted one.
  void erase(std::string& text, int row) {
    if (text.empty()) return;
    text.clear();
    ctx.cat.unsaved = true;
    value(row, "");
    scr_goto(con, 13, row);
    scr_puts(con, "\t(deleted)\f");
    scr_role(con, 0);
  }

  void add_macro(int m) {
    const std::string& macro = macro_text(con, m);
    // The separator goes in only if its two characters still fit in 64. With 60 characters typed,
    // it makes 62, and a macro of four letters is cut to its first two.
    if (!category.empty() && category.size() <= 62) category += ", ";
    category += macro;
    if (category.size() > kCategoryLen) category.resize(kCategoryLen);
    value(kRowNewCategory, category);
    on_category = true;
  }

  // An empty field leaves the stored text and the copy buffer as they were, so clearing a field
  // does not delete anything; F6 and F7 do that. Trimming comes first so that a field of blanks
  // counts as empty.
  void save() {
    FileEntry& e = entry();
    trim_right(comment);
    trim_right(category);
    if (!comment.empty()) {
      e.comment = comment;
      copy_comment = comment;
      ctx.cat.unsaved = true;
    }
    if (!category.empty()) {
      e.category = category;
      copy_category = category;
      ctx.cat.unsaved = true;
    }
  }

  // Works on the entry at `pos`; false when the editor is to be left.
  enum class Next { kAdvance, kLeave };
  // Only F5 saves; F4 and F10 drop whatever was typed.
  Next one_entry() {
    draw_entry();
    comment.clear();
    category.clear();
    on_category = false;
    for (;;) {
      const int key = edit();
      switch (key) {
        case kKeyEnter:
          on_category = !on_category;
          break;
        case 18:  // Ctrl-R
          draw_screen();
          // Starts the same entry afresh, so the typed texts are cleared along with the redraw.
          return one_entry();
        case kKeyF1:
          take_comment();
          on_category = false;
          break;
        case kKeyF2:
          take_category();
          on_category = true;
          break;
        case kKeyF3:
          take_category();
          take_comment();
          on_category = false;
          break;
        case kKeyF4:
          return Next::kAdvance;
        case kKeyF5:
          save();
          return Next::kAdvance;
        case kKeyF6:
          erase(entry().comment, kRowComment);
          break;
        case kKeyF7:
          erase(entry().category, kRowCategory);
          break;
        case kKeyF8:
          dir = -dir;
          draw_direction();
          break;
        case kKeyF9:
          // The typed texts survive the viewer, as the loop goes on without clearing them. Only
          // the help rows and the last row are drawn again.
          view_file(ctx, ctx.cat.selection[static_cast<size_t>(pos)]);
          draw_help();
          scr_goto(con, 0, con.scr.rows - 1);
          scr_clear_eol(con);
          draw_direction();
          break;
        case kKeyF10:
          return Next::kLeave;
        case kKeyShiftF1:
        case kKeyAltF1:
          // Kept in the context rather than the Editor, so the chosen help outlives this run of
          // the editor.
          ctx.prog.comment_help ^= 1;
          draw_help();
          break;
        default:
          // Macro keys are tried first, then terminal_key(); the alert sounds only if neither
          // takes the key.
          if (const int m = macro_index(key); m >= 0) {
            add_macro(m);
            break;
          }
          if (!terminal_key(con, key)) scr_alert(con);
          break;
      }
    }
  }

  // The walk over the list; true when a new list of patterns was
  // selected to go on with.
  bool walk() {
    pos = 0;
    dir = 1;
    // Ends at either end of the list: skipping backward from entry 0 makes `pos` -1.
    while (pos >= 0 && pos < ctx.cat.selection_count) {
      if (one_entry() == Next::kLeave) return false;
      pos += dir;
    }
    const std::vector<int>& options = ctx.sel.options;
    // A new list is offered only if the user made the selection here and file patterns were its
    // sole option. Giving up either the selection or the sort ends the editor.
    if (mode == kCommentSelect && options.size() == 1 && options[0] == kSpecsOption) {
      scr_clear_rows(con, kHelpRow, con.scr.rows - 1);
      scr_puts(con, "No more matching files, enter new filespec or ");
      scr_puts(con, "ESC");
      scr_puts(con, "\n");
      if (select_files(ctx, true) == 0 && sort_options(ctx, 1) == 0) {
        draw_screen();
        return true;
      }
      return false;
    }
    scr_message(con, "No more files match specification", kMsgLastRow | kMsgNoAlert);
    return false;
  }
};

}  // namespace

int addcom(Context& ctx, int mode) {
  Console& con = ctx.con;
  if (no_disks_guard(ctx)) return 1;
  reset_selection_mode(ctx, false);
  if (mode == kCommentSelect) {
    if (select_files(ctx, false) || sort_options(ctx, 0)) return 1;
  }
  con.prm.insert_mode = 0;
  // Room for the two texts being typed and their two copies, each with a terminator: a comment
  // limit of 200 needs 2 * (201 + 65) = 532 bytes.
  const uint64_t need =
      2u * (static_cast<uint64_t>(std::max(ctx.set.max_comment_len, 0)) + 1 + kCategoryLen + 1);
  if (ctx.os.memory.available() < need) {
    scr_message(con, "Out of memory in addcom", kMsgLastRow);
    return 1;
  }
  // The values are matched by position: the four empty braces are the typed texts and the copy
  // buffers, and the later fields keep their defaults. Reordering Editor's fields means changing
  // this line.
  Editor ed{ctx, con, mode, {}, {}, {}, {}};
  ed.draw_screen();
  // Each true result means a new selection is in place and the screen redrawn, so the next walk
  // starts again at its first entry.
  while (ed.walk()) {
  }
  scr_role(con, 0);
  return 0;
}

}  // namespace dv
