// The marking screen of the splitter: disk names in columns 13 cells wide,
// filled column by column, one page at a time, marked names highlighted; the
// keys move, mark, re-sort, write or abort.
#include <cstdlib>
#include <cstring>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "select/select.h"
#include "select/sort_engine.h"
#include "tools/dvxsplit/dvxsplit.h"

namespace dv {
namespace {

// Screen holds the cursor and page, while SplitDisks holds the result that outlives the screen. A
// cell leads through order to a disk number, and marks are kept by disk number, so sorting
// permutes order alone and marks stay with their disks. mark_disks fixes the page grid once and
// then loops on keys; each move must leave the cursor on a used cell, because marking indexes
// order with it unchecked.
constexpr int kCell = 13;
// These all lie above 255, so the lower-case folding in mark_disks cannot alter them.
enum : int {
  kHome = 0x4700,
  kUp = 0x4800,
  kPgUp = 0x4900,
  kLeft = 0x4B00,
  kRight = 0x4D00,
  kEnd = 0x4F00,
  kDown = 0x5000,
  kPgDn = 0x5100,
  kCtrlLeft = 0x7300,
  kCtrlRight = 0x7400,
  kCtrlEnd = 0x7500,
};
constexpr const char* kHelp =
    "space - toggle mark, arrows or PgUp/PgDn - move, S - sort, W - write, A - abort";

struct Screen {
  Console& con;
  SplitDisks& s;
  int n = 0;               // disks
  int cols = 1, rows = 1;  // cells of a page
  int page = 0, col = 0, row = 0;

  int per_page() const { return cols * rows; }
  int first() const { return page * per_page(); }
  // With 6 columns of 24 rows, page 1, column 2, row 3 is 144 + 48 + 3 = 195 in display order.
  int at(int c, int r) const { return first() + c * rows + r; }
  bool used(int c, int r) const { return c >= 0 && c < cols && r >= 0 && r < rows && at(c, r) < n; }
  // With 30 disks and 24 rows, column 0 has 24 used rows, column 1 has 6, and column 2 gives 0
  // because left is negative.
  int used_rows(int c) const {
    int left = n - (first() + c * rows);
    return left <= 0 ? 0 : (left < rows ? left : rows);
  }
  int last_index() const {
    int last = first() + per_page() - 1;
    return last < n - 1 ? last : n - 1;
  }
  // The index must lie on the current page; set page first.
  void go(int index) {
    col = (index - first()) / rows;
    row = (index - first()) % rows;
  }

  void draw_cell(int c, int r) {
    scr_goto(con, c * kCell, r);
    uint32_t d = s.order[at(c, r)];
    if (s.marks[d])
      scr_field_hl(con, 11, s.disks[d].name);
    else
      scr_field(con, 11, s.disks[d].name);
  }
  void draw_page() {
    scr_clear(con);
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r)
        if (used(c, r)) draw_cell(c, r);
    scr_message(con, kHelp, kMsgLastRow | kMsgNoAlert | kMsgNoWait);
  }

  // The cell is redrawn before the cursor advances, since drawing uses the old position. After the
  // page's last disk the cursor wraps to its first and the page does not turn.
  void space() {
    int i = at(col, row);
    uint8_t& m = s.marks[s.order[i]];
    m = m ? 0 : 1;
    draw_cell(col, row);
    go(i + 1 <= last_index() ? i + 1 : first());
  }
  void vertical(int step) {
    int used = used_rows(col);
    // Adding used keeps the dividend from going negative: from row 0 of 6, a step of -1 gives 5.
    if (used > 0) row = (row + step + used) % used;
  }
  void horizontal(int step) {
    int c = col;
    // Skips columns too short for this row; if no other column reaches it, the search comes back
    // to the start and the cursor stays.
    do c = (c + step + cols) % cols;
    while (!used(c, row) && c != col);
    col = c;
  }
  void last_used_column() {
    for (int c = cols - 1; c >= 0; --c)
      if (used(c, row)) {
        col = c;
        return;
      }
  }
  void new_page(int p) {
    // Must come first, as used and last_index depend on it; a short last page may lack the old
    // cell.
    page = p;
    if (!used(col, row)) go(last_index());
    draw_page();
  }
};

int ask_sort_option(Console& con) {
  for (;;) {
    scr_puts(con,
             "\nEnter sort option, 0 = volume name\n"
             "                   1 = decreasing free space\n"
             "                   2 = date indexed, most recent first\n"
             "                   3 = numeric volume name: ");
    auto text = getname(con, 2, false, "0");
    std::string t = text.value_or("0");
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    // Refuses empty text, trailing characters such as "2x", and numbers outside 0 to 3, then asks
    // again.
    if (end != t.c_str() && *end == 0 && v >= 0 && v <= 3) return static_cast<int>(v);
  }
}

}  // namespace

void sort_split_disks(SplitDisks& s, int option) {
  const std::vector<DbDisk>& d = s.disks;
  auto by_name = [&](uint32_t a, uint32_t b) { return std::memcmp(d[a].name, d[b].name, 11); };
  auto three_way = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  auto cmp = [&](uint32_t a, uint32_t b) {
    int r = 0;
    switch (option) {
      case 1:
        // Swapped arguments give descending order.
        r = three_way(d[b].bytes_free, d[a].bytes_free);
        break;
      case 2:
        r = three_way(d[b].date_indexed, d[a].date_indexed);
        break;
      case 3:
        r = three_way(disk_number(d[a].name), disk_number(d[b].name));
        break;
      default:
        break;
    }
    return r != 0 ? r : by_name(a, b);
  };
  quick_insertion_sort(s.order.data(), static_cast<int>(s.order.size()), cmp);
}

bool mark_disks(Console& con, SplitDisks& s) {
  Screen v{con, s};
  v.n = static_cast<int>(s.disks.size());
  // An 80-column screen gives 6 columns. The last row is left for the help line, and the minimum
  // of 1 keeps the divisions by rows and page size valid.
  v.cols = con.scr.columns / kCell > 0 ? con.scr.columns / kCell : 1;
  v.rows = con.scr.rows - 1 > 0 ? con.scr.rows - 1 : 1;
  if (v.n == 0) {
    // Nothing to mark: only writing or aborting makes sense.
    scr_clear(con);
    scr_message(con, kHelp, kMsgLastRow | kMsgNoAlert | kMsgNoWait);
  } else {
    v.draw_page();
  }
  for (;;) {
    scr_goto(con, v.col * kCell, v.row);
    int k = get_key(con);
    if (k < 256 && k >= 'a' && k <= 'z') k -= 'a' - 'A';
    if (k == 'W') return true;
    if (k == 'A') return false;
    // With no disks, the cases below would index an empty order.
    if (v.n == 0) continue;
    // Rounds up: 145 disks at 144 a page make 2 pages.
    const int pages = (v.n + v.per_page() - 1) / v.per_page();
    switch (k) {
      case ' ':
        v.space();
        break;
      case kDown:
        v.vertical(1);
        break;
      case kUp:
        v.vertical(-1);
        break;
      case kRight:
        v.horizontal(1);
        break;
      case kLeft:
        v.horizontal(-1);
        break;
      case kHome:
        v.col = v.row = 0;
        break;
      case kEnd:
        v.row = v.used_rows(v.col) - 1;
        break;
      case kCtrlLeft:
        v.col = 0;
        break;
      case kCtrlRight:
        v.last_used_column();
        break;
      case kCtrlEnd:
        v.go(v.last_index());
        break;
      case kPgUp:
        if (v.page > 0) v.new_page(v.page - 1);
        break;
      case kPgDn:
        if (v.page + 1 < pages)
          v.new_page(v.page + 1);
        else
          v.go(v.last_index());
        break;
      case 'S': {
        int option = ask_sort_option(con);
        scr_puts(con, "Sorting...");
        sort_split_disks(s, option);
        // The old position would now name a different disk, and the questions have overwritten the
        // list.
        v.page = v.col = v.row = 0;
        v.draw_page();
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace dv
