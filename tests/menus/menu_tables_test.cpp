// The main, indexing and listing menus as drawn, on a direct method and on
// the DOS method; moving between their items; and a walk over every menu
// table of the program checking what the engine relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "console/keyboard.h"
#include "menus/menu.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;
using test::ProgramExit;

// Role attributes the tests set: normal, highlight, status, selector bar.
constexpr uint8_t kNormal = 0x07, kHigh = 0x0F, kBar = 0x30;
// Gives the four roles and the shadow's attribute 0 different values, so one attribute read back
// from the grid tells which role painted the cell.
void set_roles(Context& ctx) { ctx.con.scr.role_attr = {kNormal, kHigh, 0x70, kBar}; }

// Screen rows with the double-line box shown as + = | and trailing blanks cut.
std::vector<std::string> boxed_rows(const Harness& h, int count) {
  std::vector<std::string> rows;
  for (int r = 0; r < count; ++r) {
    // A copy, so swapping the box characters below leaves the harness's grid alone.
    std::string s = h.row(r);
    for (char& ch : s) {
      // Plain char may be signed, where byte 201 would read as -55 and match no case; the cast
      // brings it back to 0 to 255.
      switch (static_cast<uint8_t>(ch)) {
        case 201:
        case 187:
        case 200:
        case 188:
          ch = '+';
          break;
        case 205:
          ch = '=';
          break;
        case 186:
          ch = '|';
          break;
        default:
          break;
      }
    }
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole string
    // goes and the row compares equal to "".
    s.erase(s.find_last_not_of(' ') + 1);
    rows.push_back(s);
  }
  return rows;
}

// What an ANSI console shows for the DOS method's output: cursor moves and
// text, colours ignored.
std::vector<std::string> ansi_rows(const std::string& out, int count) {
  // Starts as a blank 25 x 80 screen. Scrolling is not modelled: text that lands on row 25 or
  // lower is dropped.
  std::vector<std::string> g(25, std::string(80, ' '));
  int row = 0, col = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const char ch = out[i];
    // An escape sequence is taken only with its bracket; an ESC without one falls through to the
    // tests below and draws nothing, being under 32.
    if (ch == '\033' && i + 1 < out.size() && out[i + 1] == '[') {
      size_t j = i + 2;
      // One parameter of 0 stands ready, so p[0] can be read even when the sequence carries no
      // digits.
      std::vector<int> p(1, 0);
      while (j < out.size() &&
             (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';' || out[j] == '=')) {
        // Builds the decimal parameters digit by digit: "6;9" gives 6, the semicolon opens a new
        // 0, and that becomes 9. An equals sign is stepped over without changing a parameter.
        if (out[j] == ';')
          p.push_back(0);
        else if (out[j] != '=')
          p.back() = p.back() * 10 + (out[j] - '0');
        ++j;
      }
      // A sequence cut off by the end of the output has no final letter to act on; this leaves the
      // outer loop and keeps what was drawn so far.
      if (j >= out.size()) break;
      switch (out[j]) {
        case 'H':
          // Positions count from 1 on the wire and from 0 in the grid: "6;9H" becomes row 5,
          // column 8. A missing or zero parameter counts as 1, so a bare H goes to the top left.
          row = std::max(p[0], 1) - 1;
          col = p.size() > 1 ? std::max(p[1], 1) - 1 : 0;
          break;
        case 'J':
          // Whatever its parameter, J blanks the whole grid and sends the cursor home.
          for (auto& r : g) r.assign(80, ' ');
          row = col = 0;
          break;
        case 'K':
          // Blanks from the cursor to the end of the row and keeps the row 80 long. With col at
          // 80, after a full line, it replaces nothing.
          if (row < 25) g[row].replace(col, 80 - col, 80 - col, ' ');
          break;
        case 'C':
          // A move without a count, or with 0, is one column.
          col += std::max(p[0], 1);
          break;
        default:
          break;
      }
      // Lands on the final letter; the loop's own step then goes past it, so the letter is not
      // drawn as text.
      i = j;
    } else if (ch == '\r') {
      col = 0;
    } else if (ch == '\n') {
      // A line feed keeps the column; only a carriage return resets it.
      ++row;
    } else if (ch == '\b') {
      col = std::max(col - 1, 0);
    } else if (static_cast<uint8_t>(ch) >= 32) {
      // The wrap waits for the next printable character. Text that ends exactly in column 79
      // leaves col at 80 and the row unchanged, so a carriage return and line feed after it move
      // down one row, not two.
      if (col >= 80) {
        col = 0;
        ++row;
      }
      if (row < 25) g[row][col] = ch;
      ++col;
    }
  }
  // Later rows are dropped before the comparison, so a caller sees only the first count rows.
  g.resize(count);
  for (auto& r : g) r.erase(r.find_last_not_of(' ') + 1);
  return g;
}

// Each test gets a fresh harness. That matters because the menu tables belong to the context and
// remember their current item between calls of menu_do.
class MenuTablesTest : public ::testing::Test {
 protected:
  // Sets only the method and the colours and does not ask for the tables, so a test can still
  // change the context before they are first fetched.
  void SetUp() override {
    ctx.con.scr.method = kMethodVga;
    set_roles(ctx);
  }
  // Draws a menu and stops at its first key wait.
  void draw(MenuItem* menu) { EXPECT_THROW(menu_do(ctx, menu), ProgramExit); }
  MenuTables& tables() { return menu_tables(ctx); }

  // Must stay above ctx, whose initialiser reads it; members are initialised in the order of
  // declaration.
  Harness h;
  Context& ctx = *h.ctx;
};

// Compares the text first, then samples attributes, since the text rows cannot show the bar, the
// highlight or the shadow.
TEST_F(MenuTablesTest, MainMenuOnADirectMethod) {
  draw(tables().main);
  const std::vector<std::string> expected = {
      "    +=======================================================================+",
      "    |                          Dirvault Main Menu                           |",
      "    |                                                                       |",
      "    | Major functions                       Database maintenance            |",
      "    |   Add or label disks                    Add/modify Comments           |",
      "    |   ^F quick find                         Import comments               |",
      "    |   Print and other output menu           ReName a disk in database     |",
      "    |   Write database to disk                ^N rename with mixed case     |",
      "    |   Display statistics                    Remove disks                  |",
      "    |   ^D - list directory                   ^R remove all disks           |",
      "    |   ABout Dirvault                        Purge duplicate Volumes       |",
      "    |                                                                       |",
      "    | Configuration                         Terminate/suspend               |",
      "    |   Get or merge database                 Push to DOS                   |",
      "    |   ^G get database and CNF file          Quit                          |",
      "    |   Change cOnfiguration info             ^Q quick quit                 |",
      "    +=======================================================================+",
      "",
      "",
  };
  EXPECT_EQ(boxed_rows(h, 19), expected);

  // It opens on "^F quick find": the bar covers its 13 cells.
  for (int c = 8; c < 21; ++c) EXPECT_EQ(h.attr(5, c), kBar) << c;
  // The bar starts in column 8 and is 13 wide, so it ends in column 20, and this next cell is back
  // to normal.
  EXPECT_EQ(h.attr(5, 21), kNormal);
  // Highlighted letters: one for letter keys, two for control keys.
  const std::tuple<int, int, uint8_t> cells[] = {
      {4, 8, kHigh},   {4, 9, kNormal},   {10, 8, kNormal}, {10, 9, kHigh},    {9, 8, kHigh},
      {9, 9, kHigh},   {9, 10, kNormal},  {15, 16, kHigh},  {15, 15, kNormal}, {10, 62, kHigh},
      {3, 6, kNormal}, {12, 44, kNormal}, {1, 31, kNormal},
  };
  for (auto [r, c, a] : cells) EXPECT_EQ(h.attr(r, c), a) << r << "," << c;
  // The shadow: two cells right of every row but the top one, and the row
  // under the box shifted two cells right.
  for (int r = 1; r <= 16; ++r) {
    // The right border is in column 76, so the shadow takes 77 and 78 and column 79 stays
    // untouched.
    EXPECT_EQ(h.attr(r, 77), 0) << r;
    EXPECT_EQ(h.attr(r, 78), 0) << r;
    EXPECT_EQ(h.attr(r, 79), kNormal) << r;
  }
  EXPECT_EQ(h.attr(0, 77), kNormal);
  for (int c = 6; c <= 78; ++c) EXPECT_EQ(h.attr(17, c), 0) << c;
  EXPECT_EQ(h.attr(17, 5), kNormal);
  EXPECT_EQ(h.attr(17, 79), kNormal);
  // The box ends on row 16 and its shadow on row 17, so output starts on row 18.
  EXPECT_EQ(ctx.con.scr.below_menu, 18);
  EXPECT_EQ(ctx.con.scr.scroll_top, 18);
}

TEST_F(MenuTablesTest, MainMenuOnTheDosMethod) {
  // Replaces the method chosen in SetUp; it has to happen before the menu is drawn.
  ctx.con.scr.method = kMethodDos;
  draw(tables().main);
  const std::vector<std::string> expected = {
      "",
      "                               Dirvault Main Menu",
      "",
      "      Major functions                       Database maintenance",
      "        Add or label disks                    Add/modify Comments",
      "        ^F quick find                         Import comments",
      "        Print and other output menu           ReName a disk in database",
      "        Write database to disk                ^N rename with mixed case",
      "        Display statistics                    Remove disks",
      "        ^D - list directory                   ^R remove all disks",
      "        ABout Dirvault                        Purge duplicate Volumes",
      "",
      "      Configuration                         Terminate/suspend",
      "        Get or merge database                 Push to DOS",
      "        ^G get database and CNF file          Quit",
      "        Change cOnfiguration info             ^Q quick quit",
      "",
      "",
  };
  // Checks the same picture twice: here as rebuilt from the bytes sent to the device, and next as
  // the screen object remembers it. A cursor move that is sent but not recorded, or the reverse,
  // breaks one of the two.
  EXPECT_EQ(ansi_rows(h.dev.out, 18), expected);
  EXPECT_EQ(boxed_rows(h, 18), expected) << "the grid kept of what was written";
  for (int box : {201, 205, 187, 186, 200, 188})
    EXPECT_EQ(h.dev.out.find(static_cast<char>(box)), std::string::npos) << int{box};
  // Without a shadow the output area starts right under row 16, one row higher than on the direct
  // method.
  EXPECT_EQ(ctx.con.scr.below_menu, 17);
  // Only the cursor shows the current item.
  EXPECT_EQ(ctx.con.scr.row(), 5);
  EXPECT_EQ(ctx.con.scr.col(), 8);
}

// The three settings are changed before drawing, so the values shown must come from the context: B
// as second drive, \GAMES as start and YES for hidden files. An empty text setting shows as
// "(none)".
TEST_F(MenuTablesTest, IndexingMenuShowsItsSettings) {
  ctx.set.drive2 = 'B';
  ctx.set.start_dir = "\\GAMES";
  ctx.set.index_hidden = 1;
  draw(tables().indexing);
  const std::vector<std::string> expected = {
      "+==============================================================================+",
      "|                            Dirvault Indexing Menu                            |",
      "|                                                                              |",
      "| Start Indexing                       Ask before replacing                NO  |",
      "| Dummy entry index                    Auto-Comment                        NO  |",
      "| IndeX ignoring labels                AUto-category                       NO  |",
      "| ^D list directory                    Make .ID entries                   YES  |",
      "| Label disk                           DummY entries include subdir tree   NO  |",
      "| COnfiguration menu                   Query archive extraction            NO  |",
      "| Return to main menu                  Index Hidden files                 YES  |",
      "| First indexing drive   A             Ignore bacKed up files              NO  |",
      "| Second indexing drive  B             Extract archive comments            NO  |",
      "| LaBeling drive         A                                                     |",
      "| Indexing sTarts from   \\GAMES                                                |",
      "| Auto-category strinG   (none)                                                |",
      "+==============================================================================+",
      "",
  };
  // The doubled backslash in the \GAMES row is one character on screen, so that row looks one
  // column too wide in the source but is not.
  EXPECT_EQ(boxed_rows(h, 17), expected);
  // As wide as the screen: no shadow.
  EXPECT_EQ(h.attr(16, 5), kNormal);
  for (int c = 2; c < 16; ++c) EXPECT_EQ(h.attr(3, c), kBar) << c;
  EXPECT_EQ(h.attr(3, 8), kBar);  // the bar covers the highlight letter too
  // The T of "Indexing sTarts from": the text starts in column 2 and the hot letter is its
  // eleventh character, hence column 12.
  EXPECT_EQ(h.attr(13, 12), kHigh);
}

TEST_F(MenuTablesTest, ListingMenuOnADirectMethod) {
  draw(tables().listing);
  const std::vector<std::string> expected = {
      "      +===================================================================+",
      "      |                     File/volume listing Menu                      |",
      "      |                                                                   |",
      "      |   Select/sort/Print       Options requiring printer config file   |",
      "      |   Find a file                                                     |",
      "      |   ^F quick find               Multi-column printing               |",
      "      |   Zippy text search           MulTi-column dup/unique/no backup   |",
      "      |   Duplicate files             Disk Covers                         |",
      "      |   Unique files                Disk Labels                         |",
      "      |   Files not Backed up         REad printer definition file        |",
      "      |                                                                   |",
      "      |   List Volumes                COnfiguration menu                  |",
      "      |   ^V quick volume list        Return to main menu                 |",
      "      +===================================================================+",
      "",
  };
  EXPECT_EQ(boxed_rows(h, 15), expected);
  // The right border is in column 74, so the shadow begins at 75; the row under the box starts its
  // shadow at column 8, two right of the left border in column 6.
  for (int r = 1; r <= 13; ++r) EXPECT_EQ(h.attr(r, 75), 0) << r;
  for (int c = 8; c <= 76; ++c) EXPECT_EQ(h.attr(14, c), 0) << c;
  EXPECT_EQ(h.attr(14, 7), kNormal);
}

// F1 in the main menu shows the keys and where to read more, and any key
// brings the menu back; in another menu F1 does nothing.
TEST_F(MenuTablesTest, F1ShowsTheKeysFromTheMainMenu) {
  // With F1 as the only key, the keys run out while the help waits for one, so draw stops with the
  // help still on screen.
  h.dev.keys({kKeyF1});
  draw(tables().main);
  EXPECT_EQ(h.row(0).substr(0, 13), "Dirvault keys");
  EXPECT_TRUE(h.on_screen("Ctrl+L                draw the screen again"));
  EXPECT_TRUE(h.on_screen("man dirvault"));
  EXPECT_EQ(h.row(24).substr(0, 32), "Hit any key to return to menu...");
  // The x answers the help's prompt; the keys then run out in the redrawn menu.
  h.dev.keys({kKeyF1, 'x'});
  draw(tables().main);
  EXPECT_TRUE(h.on_screen("Dirvault Main Menu"));
  EXPECT_FALSE(h.on_screen("Dirvault keys"));
  h.dev.keys({kKeyF1});
  draw(tables().listing);
  EXPECT_TRUE(h.on_screen("File/volume listing Menu"));
  EXPECT_FALSE(h.on_screen("Dirvault keys"));
}

TEST_F(MenuTablesTest, MovesFollowTheLinksAndRefuseLabels) {
  struct Case {
    std::vector<int> keys;
    int item;  // current item of the listing menu afterwards
  };
  // Every case starts on item 1 of a freshly made menu. Down twice reaches item 3, and its right
  // link leads to item 11 in the other column.
  const Case cases[] = {
      {{kKeyRight}, 1},            // its right link names the label
      {{kKeyDown, kKeyRight}, 2},  // links to itself
      {{kKeyDown, kKeyDown, kKeyRight}, 11},
      {{kKeyUp}, 1},
      {{kKeyEnd}, 17},
      {{kKeyEnd, kKeyLeft}, 9},
      {{kKeyEnd, kKeyHome}, 1},
      {{kKeyDown, kKeyDown, kKeyRight, kKeyUp}, 11},  // up names itself
  };
  for (const Case& c : cases) {
    // A new harness per case, because the table keeps its current item and the next case would
    // otherwise start where the last one ended.
    Harness hh;
    hh.ctx->con.scr.method = kMethodVga;
    set_roles(*hh.ctx);
    MenuItem* menu = menu_tables(*hh.ctx).listing;
    for (int k : c.keys) hh.dev.keys({k});
    EXPECT_THROW(menu_do(*hh.ctx, menu), ProgramExit);
    EXPECT_EQ(menu[0].cursor_offset, c.item) << c.keys.size();
    // The bar is on that item alone.
    const MenuItem& it = menu[c.item];
    // Counts bar cells inside the box. A bar left behind on the previous item would push the total
    // above the current item's width.
    int barred = 0;
    for (int r = 1; r < 13; ++r)
      for (int col = 7; col < 74; ++col) barred += hh.attr(r, col) == kBar;
    EXPECT_EQ(barred, it.bar_width) << c.item;
    // Columns in the table are offsets from column 40: the first item has -30 and so starts in
    // column 10.
    EXPECT_EQ(hh.attr(it.row, 40 + it.text_col), kBar) << c.item;
  }
}

TEST_F(MenuTablesTest, MenusReopenOnTheItemLastUsed) {
  MenuItem* listing = tables().listing;
  h.dev.keys({kKeyDown, kKeyDown});
  draw(listing);
  EXPECT_EQ(listing[0].cursor_offset, 3);
  draw(listing);
  // Item 3 is on row 5. The second draw had no keys queued, so the bar got there from the
  // remembered item alone.
  EXPECT_EQ(h.attr(5, 10), kBar);
  EXPECT_EQ(h.attr(3, 10), kNormal);
}

// Links outside their menu in the tables as given; the engine refuses them.
const std::set<std::tuple<std::string, int, char>> kLinksOutside = {
    {"Dirvault Indexing Menu", 10, 'r'},
    {"Dirvault Indexing Menu", 11, 'r'},
    {"Dirvault Indexing Menu", 21, 'd'},
};

// Walks every registered menu, collecting links that leave their menu and comparing them at the
// end. A failed ASSERT returns from the whole function, so the remaining menus and that last
// comparison are then skipped.
void expect_sound_menus(Context& ctx) {
  const std::vector<MenuItem*> menus = all_menus(ctx);
  ASSERT_GE(menus.size(), 3u);
  const std::set<MenuItem*> known(menus.begin(), menus.end());
  std::set<std::tuple<std::string, int, char>> outside;
  std::set<std::string> titles;
  for (MenuItem* m : menus) {
    const std::string title = m[0].text;
    SCOPED_TRACE(title);
    // Titles must differ because the set of outside links identifies a menu by its title.
    EXPECT_TRUE(titles.insert(title).second) << "two menus with this title";
    // Entry 0 describes the menu itself: its text is the title, and its link fields hold the edges
    // of the box, up for the left column, down for the top row, left for the right column and
    // right for the bottom row.
    EXPECT_EQ(m[0].bar_width, title.size());
    EXPECT_EQ(m[0].kind, kMenuLabel);
    EXPECT_EQ(m[0].hot_key, 0);
    // The box and its shadow fit an 80 x 25 screen.
    EXPECT_GE(40 + m[0].up, 0);
    EXPECT_LT(40 + m[0].left, 80);
    // Leaves one row under the box for the shadow, so the bottom border can be on row 23 at most.
    EXPECT_LT(m[0].right + 1, 25);
    // Finds the index of the entry marked last. Entry 0 is the title, so items run from 1 to n
    // inclusive.
    int n = 0;
    while (!m[n].last) ++n;
    ASSERT_GE(n, 1);
    const int open = m[0].cursor_offset;
    // A right link of 0 marks a label, as checked below, so this demands that the menu opens on an
    // item that can be selected.
    EXPECT_TRUE(open >= 1 && open <= n && m[open].right != 0) << "opens on " << open;

    std::set<int> keys;
    for (int i = 1; i <= n; ++i) {
      const MenuItem& it = m[i];
      const std::string text = it.text;
      SCOPED_TRACE(text);
      // Items lie strictly between the top and bottom borders and, by the next column check, right
      // of the left border.
      EXPECT_GE(it.row, m[0].down + 1);
      EXPECT_LT(it.row, m[0].right);
      EXPECT_GE(40 + it.text_col, 40 + m[0].up + 1);
      if (it.kind == kMenuLabel) {
        EXPECT_EQ(it.hot_key, 0);
        EXPECT_EQ(it.right, 0);
        continue;
      }
      // Hot keys: unique, and the highlight shows them.
      ASSERT_NE(it.hot_key, 0);
      EXPECT_TRUE(keys.insert(it.hot_key).second) << "hot key used twice";
      // Stops here rather than let substr or the index below run past the text.
      ASSERT_LE(it.hl_start + it.hl_len, text.size());
      // A control key is stored as its code: 6 + 64 is 70, the letter F, so its highlight must
      // cover "^F".
      if (it.hot_key < 32) {
        const std::string caret = {'^', static_cast<char>(it.hot_key + 64)};
        EXPECT_EQ(text.substr(it.hl_start, it.hl_len), caret);
      } else {
        EXPECT_EQ(it.hl_len, 1);
        // Letter hot keys are stored in upper case, while the text may show either case.
        EXPECT_EQ(std::toupper(static_cast<unsigned char>(text[it.hl_start])), it.hot_key);
      }
      // A bar narrower than the text would leave its end uncovered.
      EXPECT_GE(it.bar_width, text.size());
      EXPECT_LE(40 + it.text_col + it.bar_width, 80);
      const int links[] = {it.up, it.down, it.left, it.right};
      const char names[] = {'u', 'd', 'l', 'r'};
      // Only the range is tested. A link that names a label, like the right link of the first
      // listing item, is within range and is not collected.
      for (int k = 0; k < 4; ++k)
        if (links[k] < 1 || links[k] > n) outside.insert({title, i, names[k]});

      // Values and their types by kind; shown values fit the screen.
      const int value_end = 40 + it.value_col + std::max<int>(it.value_width, 3);
      switch (it.kind) {
        case kMenuDrive:
        case kMenuDriveHl:
          EXPECT_NE(it.value.as_char(), nullptr);
          break;
        case kMenuNumber:
        case kMenuNumberMax:
        case kMenuNumberWide:
          EXPECT_TRUE(it.value.as_int() != nullptr || it.value.as_u16() != nullptr ||
                      it.value.as_mebibytes() != nullptr);
          // For this kind, extra is the upper limit itself, not a pointer to a setting.
          if (it.kind == kMenuNumberMax) {
            EXPECT_TRUE(it.extra.is_number() && it.extra.number > 0);
          }
          EXPECT_LE(value_end, 80);
          break;
        case kMenuText:
          EXPECT_NE(it.value.as_text(), nullptr);
          EXPECT_GT(it.value_width, 0);
          EXPECT_LE(40 + it.value_col + it.value_width, 80);
          break;
        case kMenuSpecList:
          EXPECT_NE(it.value.as_specs(), nullptr);
          break;
        case kMenuYesNo:
        case kMenuYesNoInv:
          EXPECT_NE(it.value.as_int(), nullptr);
          EXPECT_LE(40 + it.value_col + 3, 80);
          break;
        case kMenuChoice: {
          // For a choice, value is the list of words and extra points to the index chosen. Both
          // are dereferenced below, so a null must stop the walk here.
          ASSERT_NE(it.value.as_choices(), nullptr);
          ASSERT_NE(it.extra.as_int(), nullptr);
          const char* const* list = it.value.as_choices();
          // The list ends with an empty string: {"ONE", "TWO", "THREE", ""} counts 3, and valid
          // indexes are 0 to 2.
          int count = 0;
          while (list[count][0] != 0) ++count;
          EXPECT_GE(count, 2);
          EXPECT_TRUE(*it.extra.as_int() >= 0 && *it.extra.as_int() < count) << "default";
          EXPECT_LE(value_end, 80);
          break;
        }
        case kMenuSubmenu:
          // A submenu missing from all_menus would be reachable but not checked by this walk.
          EXPECT_TRUE(known.count(it.value.as_menu())) << "submenu not in the registry";
          break;
        case kMenuReturn:
          // A return item may have no command and then simply leaves; if it has one, the number
          // must be in the dispatcher's table.
          if (it.value.type != ValueRef::kNone) {
            EXPECT_TRUE(it.value.is_number() && command_known(static_cast<int>(it.value.number)));
          }
          break;
        case kMenuCommand:
          EXPECT_TRUE(it.value.is_number() && command_known(static_cast<int>(it.value.number)));
          break;
        default:
          // A kind that has no case above fails here, so a new kind needs its own checks in this
          // switch.
          ADD_FAILURE() << "kind " << int{it.kind};
      }
    }
  }
  // The sets must match exactly: a new stray link fails, and so does a listed one that has since
  // come back into range, until the list is updated.
  EXPECT_EQ(outside, kLinksOutside);
}

TEST_F(MenuTablesTest, EveryMenuTableIsSound) { expect_sound_menus(ctx); }

TEST_F(MenuTablesTest, EveryMenuTableOfTheExtendedEditionIsSound) {
  // Has to be set before the walk asks for the menus. The same list of outside links must hold for
  // this edition too.
  ctx.prog.extended = true;
  expect_sound_menus(ctx);
}

}  // namespace
}  // namespace dv
