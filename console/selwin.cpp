// The TAB file browser of the file-name prompts: the subdirectories and the
// matching files of a directory in columns of 15 cells, a selector bar moved
// with the cursor keys, and a walk up and down the directory tree.
#include <algorithm>

#include "console/keyboard.h"
#include "console/list_editor.h"
#include "console/prompts.h"
#include "console/screen.h"

namespace dv {

namespace {

// Runs a modal loop that lets the user pick a file by walking directories. Each round collects the
// subdirectories and matching files of the pattern in dir_part, draws a page, and handles keys
// until a file is chosen, Esc is pressed or a directory is entered, which starts the next round.
// Subdirectories and files share one numbering, subdirectories first, and the cursor is kept as a
// cell relative to the page's first entry. The caller's answer is written only when a file is
// chosen.
constexpr int kCellWidth = 15;
constexpr int kBarWidth = 12;

struct Browser {
  Console& con;
  const NameCollector& collect;
  std::string dir_part;  // "C:\WORK\*.CNF"
  std::vector<std::string> subdirs, files;
  int first = 0;         // first entry of the page shown
  int col = 0, row = 0;  // cursor cell within the page

  int nd() const { return static_cast<int>(subdirs.size()); }
  int total() const { return nd() + static_cast<int>(files.size()); }
  // The footer takes the last two rows; the list the rows above them.
  int rows_per_column() const { return std::max(1, con.scr.rows - 2); }
  int columns() const { return std::max(1, con.scr.columns / kCellWidth); }
  int per_page() const { return rows_per_column() * columns(); }
  // Entries run down each column before the next one starts. On a 25 by 80 screen a page has 23
  // rows and 5 columns, so column 1, row 7 of the first page is entry 30.
  int entry(int c, int r) const { return first + c * rows_per_column() + r; }
  int current() const { return entry(col, row); }
  bool has(int c, int r) const {
    return c >= 0 && c < columns() && r >= 0 && r < rows_per_column() && entry(c, r) < total();
  }
  // The last entry of the page shown (first - 1 for an empty page).
  int page_last() const { return std::min(total(), first + per_page()) - 1; }

  std::string text_of(int i) const {
    if (i < nd()) return "[" + subdirs[static_cast<size_t>(i)] + "]";
    return files[static_cast<size_t>(i - nd())];
  }

  bool read_lists() {
    // Subdirectories are collected with *.* instead of the typed pattern, so a pattern such as
    // *.CNF does not limit which directories can be entered.
    std::string sub_pattern = merge_file_name("*.*", dir_part, "");
    auto d = collect(sub_pattern, true);
    decltype(d) f = d ? collect(dir_part, false) : std::nullopt;
    if (!d || !f) {
      scr_message(con, "Out of memory in selwin", 0);
      return false;
    }
    // The old lists are replaced only after both collections succeed.
    subdirs = std::move(*d);
    files = std::move(*f);
    return true;
  }

  void paint_cell(int kind) {
    scr_goto(con, col * kCellWidth, row);
    scr_paint(con, kind, kBarWidth);
  }

  void draw_page(int start) {
    first = start;
    scr_clear(con);
    for (int i = first; i <= page_last(); ++i) {
      int at = i - first;
      scr_goto(con, at / rows_per_column() * kCellWidth, at % rows_per_column());
      scr_field(con, kBarWidth, text_of(i).c_str());
    }
    scr_goto(con, 0, con.scr.rows - 2);
    scr_puts(con, "Files matching ");
    scr_field(con, static_cast<int>(dir_part.size()), dir_part.c_str());
    scr_puts(con, "\nSpace/enter - select, arrows or PgUp/PgDn - move cursor");
  }

  void go_to_entry(int i) {
    int at = std::max(0, i - first);
    col = at / rows_per_column();
    row = at % rows_per_column();
  }

  // Rounds down to a page boundary, so first stays a multiple of the page size: with 115 entries a
  // page, entry 130 shows the page from 115, cursor at column 0, row 15.
  void show_page_of(int i) {
    draw_page(i / per_page() * per_page());
    go_to_entry(i);
  }

  // The directory part one level down (a name) or up ("..").
  void change_directory(const std::string& name) {
    // Splits after the last separator or drive colon, keeping it in dir; the file pattern is
    // carried unchanged into the new directory.
    size_t cut = dir_part.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? std::string() : dir_part.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? dir_part : dir_part.substr(cut + 1);
    if (name != "..") {
      dir += name + "\\";
    } else {
      if (!dir.empty() && dir.back() != ':') dir.pop_back();
      size_t slash = dir.find_last_of("\\/");
      if (slash != std::string::npos) {
        dir.resize(slash + 1);
      } else {
        // Above a drive's current directory: every drive's current
        // directory is its root here.
        std::string drive = dir.size() >= 2 && dir[1] == ':' ? dir.substr(0, 2) : std::string();
        dir = drive + "\\";
      }
    }
    dir_part = dir + pattern;
  }

  void move(int key) {
    const int last_row = rows_per_column() - 1;
    auto last_col_in_row = [&] {
      // Only the last filled column can be short, so the search runs from the right. With 30
      // entries in 23 rows, row 10 exists only in column 0.
      int c = columns() - 1;
      while (c > 0 && !has(c, row)) --c;
      return c;
    };
    switch (key) {
      case kKeyHome:
        col = row = 0;
        break;
      case kKeyUp:
        if (row > 0) {
          --row;
        } else {
          row = last_row;
          while (row > 0 && !has(col, row)) --row;
        }
        break;
      case kKeyDown:
        row = row + 1 > last_row || !has(col, row + 1) ? 0 : row + 1;
        break;
      case kKeyLeft:
        col = col > 0 ? col - 1 : last_col_in_row();
        break;
      case kKeyRight:
        col = col + 1 >= columns() || !has(col + 1, row) ? 0 : col + 1;
        break;
      case kKeyCtrlLeft:
        col = 0;
        break;
      case kKeyCtrlRight:
        col = last_col_in_row();
        break;
      case kKeyEnd:
        while (row < last_row && has(col, row + 1)) ++row;
        break;
      case kKeyCtrlEnd:
        // On an empty page page_last is first - 1; the maximum keeps the cursor on the top left
        // cell.
        go_to_entry(std::max(first, page_last()));
        break;
      case kKeyPgUp:
        if (first > 0) draw_page(first - per_page());
        col = row = 0;
        break;
      case kKeyPgDn:
        if (first + per_page() < total()) {
          draw_page(first + per_page());
          col = row = 0;
        } else {
          go_to_entry(std::max(first, page_last()));
        }
        break;
      default:
        if (!terminal_key(con, key)) scr_alert(con);
        break;
    }
  }

  int run(std::string& answer) {
    dir_part = merge_file_name("*", answer, "");
    for (;;) {
      if (!read_lists()) return 1;
      // Starts on the first file, which may lie on a later page when there are many
      // subdirectories.
      show_page_of(files.empty() ? 0 : nd());
      for (bool walked = false; !walked;) {
        paint_cell(kPaintBar);
        scr_goto(con, col * kCellWidth, row);
        int key = get_key(con);
        // The bar is removed before the key is handled, because move changes the cell that
        // paint_cell works on.
        paint_cell(kPaintNormal);
        if (key == kKeyEscape) {
          con.prm.esc_aborted = 1;
          return 1;
        }
        if (key != kKeyEnter && key != kKeySpace) {
          move(key);
          continue;
        }
        int i = current();
        // Reached when the directory has no entries at all: the cursor then rests on an empty
        // cell, and indexing the lists would go out of range.
        if (i >= total()) {
          scr_alert(con);
          continue;
        }
        scr_clear(con);
        if (i >= nd()) {
          answer = merge_file_name(files[static_cast<size_t>(i - nd())], dir_part, "");
          return 0;
        }
        change_directory(subdirs[static_cast<size_t>(i)]);
        walked = true;
      }
    }
  }
};

}  // namespace

// Returns 0 with the chosen name in answer, or 1 with answer untouched, after Esc (which also sets
// esc_aborted) or a failed collection.
int selwin(Console& con, std::string& answer, const NameCollector& collect) {
  Browser b{con, collect, {}, {}, {}};
  return b.run(answer);
}

}  // namespace dv
