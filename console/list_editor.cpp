// The filespec list editor GET_LIST: entries typed line by line, or edited
// on a grid of 5 columns by 20 rows with the cursor keys; and the list
// helpers the selection and the configuration share.
#include "console/list_editor.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"

namespace dv {

namespace {

constexpr int kGridRows = 20;
constexpr int kGridColumns = 5;
constexpr int kGridCells = kGridRows * kGridColumns;  // the most the grid reaches
// Cells start every 15 columns, so a 12-character field leaves three blanks before the next one
// and five cells take 75 columns.
constexpr int kCellWidth = 15;
// Eight characters of name, the point and three of extension, the most split_filespec keeps.
constexpr int kFieldLen = 12;
constexpr int kCtrlA = 1, kCtrlE = 5, kCtrlR = 18;

// An entry with neither name nor extension is a hole in the list. It holds its place until
// compact_list drops it.
bool deleted(const FileSpec& s) { return s.name.empty() && s.ext.empty(); }

// The point is written even when the extension is empty, so storing the text again unchanged gives
// the same entry: "*." keeps its empty extension, while a bare "*" would become "*.*".
std::string shown(const FileSpec& s) {
  std::string text = s.name;
  text += '.';
  text.append(s.ext);
  return text;
}

// The editor's state for one call.
struct ListEditor {
  Console& con;
  // The caller's list. It is copied into `list` at the start in mode 1, or by Tab in line mode as
  // long as nothing has been stored.
  SpecList given;
  SpecList list;         // the new list
  bool stored = false;   // a field was stored since the start
  bool grid = false;     // full-screen mode
  int col = 0, row = 0;  // current cell
  int index = 0;         // col * 20 + row

  int count() const { return static_cast<int>(list.size()); }
  void set_cell(int c, int r) {
    col = c;
    row = r;
    index = col * kGridRows + row;
  }
  // Brings col and row back in step after the index was changed directly: 45 gives column 2, row
  // 5. An index of 100, past a full grid, becomes 99, the bottom right cell.
  void cell_of_index() {
    index = std::min(index, kGridCells - 1);
    set_cell(index / kGridRows, index % kGridRows);
  }

  void draw_grid() {
    scr_clear(con);
    int n = std::min(count(), kGridCells);
    for (int i = 0; i < n; ++i) {
      scr_goto(con, i / kGridRows * kCellWidth, i % kGridRows);
      scr_field(con, kFieldLen, shown(list[static_cast<size_t>(i)]).c_str());
    }
    // The cursor goes to the first free cell, or to the last cell when the grid is full.
    index = n;
    cell_of_index();
    scr_goto(con, 0, con.scr.rows - 1);
    scr_puts(con, "^R - \fR\tedraw,  ^A - delete \fA\tll, ^E - delete \fE\tntry, F10 - done");
  }

  void enter_grid() {
    grid = true;
    draw_grid();
  }

  // Stores the edited text at the current index; false when memory ran out.
  bool store(const std::string& text) {
    // An empty field leaves the entry as it was; only Ctrl+E or a lone point makes a hole.
    if (text.empty()) return true;
    if (con.os.memory.available() < sizeof(FileSpec)) {
      scr_message(con, "Out of memory in GET_LIST", kMsgLastRow);
      return false;
    }
    FileSpec spec = split_filespec(text);
    if (index < count()) {
      list[static_cast<size_t>(index)] = spec;
    } else {
      if (deleted(spec)) return true;       // nothing to keep, and no gap either
      if (!stored && !grid) given.clear();  // the new list replaces the given one
      list.push_back(spec);
    }
    stored = true;
    // Only the index moves on here. In the grid the caller must then either call cell_of_index or
    // reset the index from col and row.
    ++index;
    return true;
  }

  // A cell is reachable when it holds an entry or is the first free cell.
  bool reachable(int c, int r) const {
    return c * kGridRows + r <= std::min(count(), kGridCells - 1);
  }

  void move_to(int c, int r) {
    if (c >= 0 && c < kGridColumns && r >= 0 && r < kGridRows && reachable(c, r)) set_cell(c, r);
  }

  // The last column that has an entry in this row.
  int last_column() const {
    // With 45 entries, row 3 gives 41 / 20 = 2 and row 10 gives 34 / 20 = 1. The clamp keeps rows
    // past a short list in column 0.
    return std::clamp((count() - row - 1) / kGridRows, 0, kGridColumns - 1);
  }

  void cursor_key(int key) {
    switch (key) {
      case kKeyHome:
        set_cell(0, 0);
        break;
      case kKeyUp: {
        int r = row == 0 ? kGridRows - 1 : row - 1;
        // Wrapping up from the top of a part-filled column lands on the first free cell: 25
        // entries in column 1 give row 5.
        if (!reachable(col, r)) r = count() - kGridRows * col;
        move_to(col, r);
        break;
      }
      case kKeyDown: {
        int r = row + 1 == kGridRows ? 0 : row + 1;
        if (!reachable(col, r)) r = 0;
        move_to(col, r);
        break;
      }
      case kKeyLeft:
        move_to(col == 0 ? last_column() : col - 1, row);
        break;
      case kKeyRight: {
        int c = col + 1 == kGridColumns ? 0 : col + 1;
        if (!reachable(c, row)) c = 0;
        move_to(c, row);
        break;
      }
      case kKeyEnd:
        index = count();
        cell_of_index();
        break;
      case kKeyCtrlLeft:
        move_to(0, row);
        break;
      case kKeyCtrlRight:
        move_to(last_column(), row);
        break;
      default:
        break;
    }
  }

  // Must name the same keys as cursor_key: one missing here never reaches it and is treated as an
  // unknown key.
  static bool is_cursor_key(int key) {
    switch (key) {
      case kKeyHome:
      case kKeyUp:
      case kKeyDown:
      case kKeyLeft:
      case kKeyRight:
      case kKeyEnd:
      case kKeyCtrlLeft:
      case kKeyCtrlRight:
        return true;
      default:
        return false;
    }
  }

  // Moves the list out, so the editor must return at once after this.
  SpecList finish() {
    scr_clear(con);
    return compact_list(std::move(list));
  }

  SpecList run(int mode) {
    if (mode == 1) {
      list = given;
      enter_grid();
    } else {
      scr_puts(con, "Hit TAB to edit filespec's in full-screen display\n");
    }
    for (;;) {
      // Line entry can only append, so at 100 entries it gives way to the grid, where entries can
      // still be changed.
      if (!grid && count() >= kGridCells) enter_grid();
      std::string text;
      int flags = EF_MACROS | EF_UPPER;
      int field_col, field_row;
      bool on_deleted = false;
      if (grid) {
        field_col = kCellWidth * col;
        field_row = row;
        if (index < count()) {
          const FileSpec& s = list[static_cast<size_t>(index)];
          on_deleted = deleted(s);
          // A hole gets an empty field, as shown() would give a lone point.
          if (!on_deleted) text = shown(s);
        }
        flags |= EF_EDGE_EXIT | (on_deleted ? EF_PLACEHOLDER : 0);
      } else {
        scr_puts_dos(con, "Filespec:");
        field_col = 10;
        field_row = con.scr.row();
      }
      int key = edit_field(con, kFieldLen, kFieldLen, field_col, field_row, text, flags);

      if (key == kKeyEnter) {
        // An empty line ends line entry and, unlike finish, leaves the screen as it is.
        if (!grid && text.empty()) return compact_list(std::move(list));
        if (!store(text)) return finish();
        if (grid) cell_of_index();
        continue;
      }
      // Escape drops the text in the field but keeps what was stored before.
      if (key == kKeyEscape) return finish();
      if (!grid) {
        if (key == kKeyTab) {
          if (!stored) list = given;
          enter_grid();
        } else if (!terminal_key(con, key)) {
          scr_alert(con);
        }
        continue;
      }
      switch (key) {
        case kKeyTab:
          break;
        case kCtrlA:
          list.clear();
          given.clear();
          draw_grid();
          break;
        case kCtrlE:
          if (index < count()) {
            // Emptied rather than erased, so the entries after it keep their cells until Ctrl+R or
            // the end closes the gap.
            list[static_cast<size_t>(index)] = FileSpec{};
            scr_goto(con, field_col, field_row);
            scr_field(con, kFieldLen, "(deleted)");
          }
          break;
        case kCtrlR:
          list = compact_list(std::move(list));
          draw_grid();
          break;
        case kKeyF10:
          store(text);
          return finish();
        default:
          if (!store(text)) return finish();
          if (is_cursor_key(key)) {
            // The store may have moved the index on: the move starts from
            // the cell that was edited.
            index = col * kGridRows + row;
            cursor_key(key);
          } else {
            // This key is no move, so the index goes back to the edited cell even if the store
            // advanced it.
            index = col * kGridRows + row;
            if (!terminal_key(con, key)) scr_alert(con);
          }
          break;
      }
    }
  }
};

}  // namespace

// Cuts to eight and three characters: "LONGFILENAME.TEXT" gives LONGFILE and TEX. A '*' in the
// name with no point after it implies any extension, so "AB*" gives AB* and *.
FileSpec split_filespec(std::string_view text) {
  FileSpec spec;
  size_t i = 0;
  bool wild = false;
  for (; i < text.size() && text[i] != '.' && spec.name.size() < 8; ++i) {
    if (text[i] == '*') wild = true;
    spec.name += text[i];
  }
  // A '*' just after eight characters does not fit the name but still counts as a wildcard:
  // "ABCDEFGH*" gives ABCDEFGH and *.
  if (i < text.size() && text[i] == '*' && spec.name.size() == 8) {
    wild = true;
    ++i;
  }
  while (i < text.size() && text[i] != '.') ++i;
  bool point = i < text.size();
  if (point) spec.ext = std::string(text.substr(i + 1, 3));
  if (wild && !point && spec.ext.empty()) spec.ext.push_back('*');
  return spec;
}

// Null past the end, so a caller can count n up from 0 until it gets null. The pointer is into the
// vector and does not outlast a change of its size.
FileSpec* find_list(Console& con, int n, SpecList& list) {
  if (n < 0) {
    scr_message(con, "find_list called with n < 0", 0);
    return nullptr;
  }
  if (n >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(n)];
}

SpecList compact_list(SpecList list) {
  std::erase_if(list, deleted);
  return list;
}

int list_length(const SpecList& list) { return static_cast<int>(list.size()); }

// Swapping with an empty temporary gives the storage back, which clear() need not do.
void free_list(SpecList& list) { SpecList().swap(list); }

// Empties its source: afterwards only the returned list holds the entries.
SpecList copy_list(SpecList& list) {
  SpecList copy(list.begin(), list.end());
  free_list(list);
  return copy;
}

SpecList GET_LIST(Console& con, SpecList given, int mode) {
  ListEditor ed{con, std::move(given), {}};
  return ed.run(mode);
}

}  // namespace dv
