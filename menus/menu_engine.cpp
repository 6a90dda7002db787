// The menu engine: draws a menu table in its box, moves the selector bar by
// links and hot keys, edits settings in place by item kind and runs commands
// under the box.
#include <algorithm>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/list_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "menus/menu.h"

namespace dv {

namespace {

// Turns keystrokes into edits of the context's settings or into numbered commands. The loop in
// menu_do picks a target item, menu_item_do acts on it according to its kind, and the returned
// code decides whether the loop moves on, leaves, redraws or sounds the alert; a submenu is a
// nested menu_do. Drawing and running share the screen state: menu_intact at 0 forces a full
// redraw, while below_menu and output_below say where command output goes and whether old output
// must be wiped first. The selector bar and box are drawn only when the screen method is not
// kMethodDos, which is what direct tests.
bool direct(const Context& ctx) { return ctx.con.scr.method != kMethodDos; }

// F1 in the main menu: the keys on one screen, and where to read more.
void show_key_help(Console& con) {
  static constexpr const char* kLines[] = {
      "\fDirvault keys\t",
      "",
      "\fMenus\t",
      "  Highlighted letter    run that entry (a ^ before it: hold Ctrl)",
      "  Arrows, Home, End     move the bar     Return or Space  run the entry",
      "  Escape                back to the menu before",
      "\fQuestions\t",
      "  Escape                cancel the command",
      "  TAB                   browse for a file (at a file name)",
      "  Ins                   insert or overtype     Alt+letter  a keyboard macro",
      "\fListings on the screen\t",
      "  PgDn, Space, Down, j  next page        PgUp, Up, k  page before",
      "  Home                  first page       Q or Escape  back to the menu",
      "  Ctrl+S                pause output     Ctrl+C       stop output",
      "\fTerminal\t",
      "  Ctrl+L                draw the screen again",
      "  Ctrl+Z                suspend; the shell's fg brings it back",
      "  F1                    this screen (in the main menu)",
      "",
      "More in the manual: \fman dirvault\t",
  };
  scr_clear(con);
  for (const char* line : kLines) scr_puts_line(con, line);
  hit_any_key_menu(con);
  scr_clear(con);
}

constexpr int kMebibyteShift = 20;

// Reads whichever integer form the reference holds. A byte count is shown in whole mebibytes,
// rounded down, so 1572864 bytes reads as 1. A reference of another kind reads as 0.
long number_of(const ValueRef& r) {
  if (int* p = r.as_int()) return *p;
  if (uint16_t* p = r.as_u16()) return *p;
  if (uint64_t* p = r.as_mebibytes()) return static_cast<long>(*p >> kMebibyteShift);
  return 0;
}

// Settings are 16-bit words: an int setting keeps the word's sign.
void store_word(const ValueRef& r, uint16_t w) {
  // The cast through int16_t is what keeps the sign: the word 65535 is stored in an int as -1, but
  // in a uint16_t as 65535. Byte counts are not written here; edit_number stores those itself
  // before it gets this far.
  if (int* p = r.as_int()) *p = static_cast<int16_t>(w);
  if (uint16_t* p = r.as_u16()) *p = w;
}

// Number of texts in a choice list (ended by an empty text).
int choice_count(const char* const* list) {
  // A null list counts as 0, and a null entry ends the list just as an empty text does. The tests
  // must stay in this order, since each one guards the next dereference.
  int n = 0;
  while (list != nullptr && list[n] != nullptr && list[n][0] != 0) ++n;
  return n;
}

// The text at a choice index; an index outside the list (only a damaged
// configuration file gives one) shows blank.
const char* choice_text(const MenuItem& item) {
  const char* const* list = item.value.as_choices();
  int* index = item.extra.as_int();
  if (index == nullptr || *index < 0 || *index >= choice_count(list)) return "";
  return list[*index];
}

// Index of the last element of a menu.
int last_index(const MenuItem* menu) {
  // Relies on the `last` mark that MenuTables::add sets; without it the scan would run past the
  // end of the vector. A menu with only a header gives 0.
  int n = 0;
  while (!menu[n].last) ++n;
  return n;
}

// Index 0 is the header, so a link of 0 means there is nowhere to go in that direction. Items
// whose right link is 0 are refused too.
bool can_be_current(const MenuItem* menu, int n, int i) {
  return i >= 1 && i <= n && menu[i].right != 0;
}

// Falls back to item 1 when no item has a right link, so the caller gets an index even in a menu
// the bar cannot walk.
int first_selectable(const MenuItem* menu, int n) {
  for (int i = 1; i <= n; ++i)
    if (menu[i].right != 0) return i;
  return 1;
}

// The header reuses its link fields for the box, and only the columns are relative to the centre.
// With centre 40, up -30 and left 30, the box spans columns 10 to 70; down and right are absolute
// rows.
void draw_box(Context& ctx, const MenuItem& header) {
  const int centre = ctx.con.scr.centre;
  scr_box(ctx.con, centre + header.up, header.down, centre + header.left, header.right);
}

void draw_menu(Context& ctx, MenuItem* menu) {
  ScreenState& scr = ctx.con.scr;
  scr_clear(ctx.con);
  const int n = last_index(menu);
  for (int i = 0; i <= n; ++i) menu_item_draw(ctx, menu[i]);
  const int bottom = menu[0].right;
  // With a box, output starts one row lower: for a bottom row of 20, below_menu is 22 with the box
  // and 21 without it.
  if (direct(ctx)) {
    draw_box(ctx, menu[0]);
    scr.below_menu = bottom + 2;
  } else {
    scr.below_menu = bottom + 1;
  }
  scr.scroll_top = scr.below_menu;
  // Messages shown while the menu waits (the post-command check) start under
  // the box, not on the row after the selector bar.
  scr.next_line = scr.below_menu;
  scr.output_below = 0;
  scr.menu_intact = 1;
}

// Redraws the previous current item plainly and puts the bar on the new one.
void highlight(Context& ctx, MenuItem* menu, int previous, int current) {
  Console& con = ctx.con;
  // After a full redraw previous is -1 and no item carries the bar, so there is nothing to
  // restore.
  if (previous != current && previous >= 1) menu_item_draw(ctx, menu[previous]);
  const MenuItem& c = menu[current];
  menu_item_draw(ctx, c);
  // The bar is painted over the text just drawn, so the cursor has to return to the start of the
  // text first. The last goto then parks it inside the bar, which is the only mark of the current
  // item when no bar is painted.
  scr_goto(con, con.scr.centre + c.text_col, c.row);
  if (direct(ctx)) scr_paint(con, kPaintBar, c.bar_width);
  scr_goto(con, con.scr.centre + c.text_col + c.cursor_offset, c.row);
}

// The filespec lists of the menus are edited on the full-screen grid.
int edit_spec_list(Context& ctx, std::vector<FileSpec>& list) {
  // The list is moved into the editor and is replaced by the result, so nothing may rely on its
  // contents while the grid is open.
  list = GET_LIST(ctx.con, std::move(list), 1);
  return 0;
}

// Takes a single key and stores it only if it is A to Z; anything else returns 3 and leaves the
// letter as it was. The optional second letter is written together with the first so the two stay
// equal.
int edit_drive(Context& ctx, MenuItem& item) {
  char* letter = item.value.as_char();
  if (letter == nullptr) return 3;
  int key = get_key_answer(ctx.con, static_cast<uint8_t>(*letter));
  if (key < 'A' || key > 'Z') return 3;
  *letter = static_cast<char>(key);
  if (char* second = item.extra.as_char()) *second = static_cast<char>(key);
  return 0;
}

int edit_number(Context& ctx, MenuItem& item) {
  // The present value is passed in as the starting value. A bad entry returns 3 before anything is
  // stored.
  long entered = get_number(ctx.con, number_of(item.value), item.value_width);
  if (ctx.con.prm.bad_number) return 3;
  if (uint64_t* bytes = item.value.as_mebibytes()) {
    // A byte count, entered in MiB: not a 16-bit word.
    if (entered < 0) return 3;
    // The limit is applied in MiB, before the shift to bytes: with a maximum of 100, an entry of
    // 250 is stored as 100 MiB, that is 104857600 bytes.
    long mib = entered;
    if (item.kind == kMenuNumberMax && item.extra.is_number())
      mib = std::min(mib, item.extra.number);
    *bytes = static_cast<uint64_t>(mib) << kMebibyteShift;
    return 0;
  }
  uint16_t word = static_cast<uint16_t>(entered);
  if (item.kind == kMenuNumberMax && item.extra.is_number()) {
    const auto maximum = static_cast<unsigned long>(item.extra.number);
    if (word >= maximum) word = static_cast<uint16_t>(maximum);
  }
  store_word(item.value, word);
  return 0;
}

int edit_text(Context& ctx, MenuItem& item) {
  std::string* text = item.value.as_text();
  if (text == nullptr) return 3;
  const std::string before = *text;
  int flags = EF_MACROS | EF_SWALLOW;
  // An empty setting is displayed as "(none)", so the field editor is told that a placeholder is
  // on the screen.
  if (text->empty()) flags |= EF_PLACEHOLDER;
  int key = edit_field(ctx.con, item.value_width, item.value_width,
                       ctx.con.scr.centre + item.value_col, item.row, *text, flags);
  if (key == kKeyEscape) {
    *text = before;  // Escape leaves the setting as it was
    return 0;
  }
  return 0;
}

int run_under_box(Context& ctx, MenuItem& item) {
  Console& con = ctx.con;
  ScreenState& scr = con.scr;
  // When the menu is no longer whole, the entire screen is cleared. Otherwise only the rows under
  // the box are wiped, and only if an earlier command left output there, so the menu stays
  // visible.
  if (!scr.menu_intact) {
    scr_clear(con);
    scr.next_line = 0;
  } else if (scr.output_below) {
    scr_clear_rows(con, scr.below_menu, scr.rows - 1);
    scr.next_line = scr.below_menu;
  }
  scr.output_below = 0;
  scr_goto(con, 0, scr.below_menu);
  // The command's result is ignored here, unlike for a return item, so a command item never closes
  // its menu. An item without a number passes 0.
  run_command(ctx, item.value.is_number() ? static_cast<int>(item.value.number) : 0,
              static_cast<int>(item.extra.number));
  // Set after the command so that the next one run from this menu clears this output first.
  scr.output_below = 1;
  return 0;
}

// Return, or typing straight into a field, advances the bar for any kind. A hot key advances it
// only from numbers, texts and yes/no items, and Space only from yes/no items, so pressing Space
// repeatedly on a choice cycles through its texts in place.
bool moves_on(int kind, int mode) {
  switch (mode) {
    case kModeEnter:
    case kModeTyped:
      return true;
    case kModeHotKey:
      return (kind >= kMenuNumber && kind <= kMenuText) || kind == kMenuYesNo ||
             kind == kMenuYesNoInv;
    case kModeSpace:
      return kind == kMenuYesNo || kind == kMenuYesNoInv;
    default:
      return false;
  }
}

}  // namespace

void menu_item_draw(Context& ctx, const MenuItem& item) {
  Console& con = ctx.con;
  const int centre = con.scr.centre;
  const std::string_view text = item.text != nullptr ? item.text : "";
  // Both bounds are clipped to the text, so a highlight range that runs past its end cannot make
  // substr throw.
  const size_t start = std::min<size_t>(item.hl_start, text.size());
  const size_t len = std::min<size_t>(item.hl_len, text.size() - start);
  scr_goto(con, centre + item.text_col, item.row);
  scr_role(con, 0);
  scr_puts(con, text.substr(0, start));
  scr_role(con, 1);
  scr_puts(con, text.substr(start, len));
  scr_role(con, 0);
  const std::string rest(text.substr(start + len));
  // The rest is padded to fill the bar: with a bar of 20 cells and one highlighted letter at the
  // start, it gets 19. A text longer than the bar is kept whole, since the width is never below
  // the length of the rest.
  const int pad =
      std::max<int>(item.bar_width - static_cast<int>(start + len), static_cast<int>(rest.size()));
  scr_field(con, pad, rest.c_str());
  // These kinds have no value to show. The header leaves here as well, being a label, so drawing
  // element 0 draws just the title.
  if (item.kind == kMenuLabel || item.kind >= kMenuSubmenu || item.kind == kMenuSpecList) return;

  scr_goto(con, centre + item.value_col, item.row);
  switch (item.kind) {
    case kMenuDrive:
    case kMenuDriveHl: {
      const char* letter = item.value.as_char();
      const char shown[2] = {letter != nullptr ? *letter : ' ', 0};
      if (item.kind == kMenuDriveHl) scr_role(con, 1);
      scr_puts(con, shown);
      scr_role(con, 0);
      if (item.kind == kMenuDriveHl || item.value_width > 1) scr_putc(con, ' ');
      break;
    }
    case kMenuNumber:
    case kMenuNumberMax:
    case kMenuNumberWide:
      scr_number(con, number_of(item.value), item.value_width);
      break;
    case kMenuText: {
      const std::string* t = item.value.as_text();
      scr_field(con, item.value_width, t == nullptr || t->empty() ? "(none)" : t->c_str());
      break;
    }
    case kMenuYesNo:
    case kMenuYesNoInv: {
      // One comparison serves both kinds: a flag of 0 gives false for kMenuYesNo, but for
      // kMenuYesNoInv false equals false, which gives "YES".
      const bool on = (number_of(item.value) != 0) == (item.kind == kMenuYesNo);
      scr_puts(con, on ? "YES" : " NO");
      break;
    }
    case kMenuChoice:
      scr_field(con, item.value_width, choice_text(item));
      break;
    default:
      break;
  }
}

int menu_item_do(Context& ctx, MenuItem& item) {
  Console& con = ctx.con;
  if (direct(ctx)) {
    scr_goto(con, con.scr.centre + item.text_col, item.row);
    scr_paint(con, kPaintBar, item.bar_width);
  }
  // The editors for drives and numbers are given no position, so the cursor is put on the value
  // before they read a key.
  scr_goto(con, con.scr.centre + item.value_col, item.row);
  int result = 0;
  switch (item.kind) {
    case kMenuDrive:
    case kMenuDriveHl:
      result = edit_drive(ctx, item);
      break;
    case kMenuNumber:
    case kMenuNumberMax:
    case kMenuNumberWide:
      result = edit_number(ctx, item);
      break;
    case kMenuText:
      result = edit_text(ctx, item);
      break;
    case kMenuSpecList:
      if (auto* list = item.value.as_specs()) edit_spec_list(ctx, *list);
      // The grid takes the full screen, so the menu has to be drawn again even if the list did not
      // change.
      return 2;
    case kMenuYesNo:
    case kMenuYesNoInv:
      // Any nonzero flag becomes 0, and 0 becomes 1. The stored flag flips the same way for both
      // kinds; only the displayed word differs.
      store_word(item.value, number_of(item.value) == 0 ? 1 : 0);
      break;
    case kMenuChoice:
      if (int* index = item.extra.as_int()) {
        ++*index;
        // Wraps past the last text: with three choices, index 2 goes to 3 and then to 0. An index
        // still outside the list after the step also ends at 0.
        if (*index < 0 || *index >= choice_count(item.value.as_choices())) *index = 0;
      }
      break;
    case kMenuSubmenu:
      // The submenu runs its own loop to completion here and draws over this menu, hence the full
      // redraw asked for afterwards.
      if (MenuItem* sub = item.value.as_menu()) menu_do(ctx, sub, false);
      return 2;
    case kMenuReturn:
      // Without a command number the item simply leaves. With one, the command runs first, and a
      // result of 1 keeps the menu open while any other result closes it.
      if (!item.value.is_number()) return 1;
      return run_command(ctx, static_cast<int>(item.value.number),
                         static_cast<int>(item.extra.number)) == 1
                 ? 0
                 : 1;
    case kMenuCommand:
      return run_under_box(ctx, item);
    case kMenuLabel:
      return 0;
    default:
      scr_message(con, "Undefined case in menu_do");
      return 1;
  }
  // Shows the new value after a successful edit. This also overwrites the bar, which menu_do puts
  // back on its next pass.
  if (result == 0) menu_item_draw(ctx, item);
  return result;
}

int menu_do(Context& ctx, MenuItem* menu, bool status_hook) {
  Console& con = ctx.con;
  const int n = last_index(menu);
  if (n == 0) return 0;
  // On a first visit this is 0, which cannot be current, so the bar starts on the first selectable
  // item.
  int cur = menu[0].cursor_offset;
  if (!can_be_current(menu, n, cur)) cur = first_selectable(menu, n);
  bool redraw = true;  // a menu is drawn whenever it is entered
  int shown = -1;      // item the bar is on
  bool repaint = false;
  auto set_current = [&](int target) {
    // A refused target leaves the bar where it is, so callers can pass a link or the last index
    // unchecked.
    if (can_be_current(menu, n, target)) cur = target;
    menu[0].cursor_offset = static_cast<uint8_t>(cur);
  };

  for (;;) {
    if (redraw || !con.scr.menu_intact) {
      draw_menu(ctx, menu);
      redraw = false;
      shown = -1;
    }
    if (shown != cur || repaint) {
      highlight(ctx, menu, shown, cur);
      shown = cur;
      repaint = false;
    }
    if (status_hook && ctx.hooks.post_command_check) {
      ctx.hooks.post_command_check(ctx);
      // the check may have written messages: put the cursor back on the item
      const MenuItem& c = menu[cur];
      scr_goto(con, con.scr.centre + c.text_col + c.cursor_offset, c.row);
    }
    const int key = get_key(con);

    int target = -1, mode = kModeEnter;
    if (key == kKeyEnter) {
      target = cur;
    } else if (key == kKeySpace) {
      target = cur;
      mode = kModeSpace;
    } else if (key == kKeyEscape) {
      // Escape activates the first return item as if Return had been pressed on it, including any
      // command it carries. Only a menu without such an item is left directly.
      for (int i = 1; i <= n && target < 0; ++i)
        if (menu[i].kind == kMenuReturn) target = i;
      if (target < 0) {
        menu[0].cursor_offset = static_cast<uint8_t>(cur);
        return 0;
      }
    } else if ((key & 0xFF) == 0) {
      // Keys with a zero low byte carry no character, so they only move the bar or open the help,
      // and never activate an item.
      const MenuItem& c = menu[cur];
      switch (key) {
        case kKeyHome:
          set_current(first_selectable(menu, n));
          break;
        case kKeyEnd:
          set_current(n);
          break;
        case kKeyUp:
          set_current(c.up);
          break;
        case kKeyDown:
          set_current(c.down);
          break;
        case kKeyLeft:
          set_current(c.left);
          break;
        case kKeyRight:
          set_current(c.right);
          break;
        case kKeyF1:
          if (menu == menu_tables(ctx).main) {
            // The help clears the screen, so the menu must be redrawn in full afterwards.
            show_key_help(con);
            redraw = true;
          }
          break;
        default:
          break;
      }
      continue;
    } else {
      int ch = key & 0xFF;
      // Hot keys are stored in upper case, so the letter is folded before the comparison. If two
      // items share a key, the first one wins.
      if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
      for (int i = 1; i <= n && target < 0; ++i)
        if (menu[i].hot_key != 0 && menu[i].hot_key == ch) target = i;
      mode = kModeHotKey;
      // Tried only after the hot keys, so an item that uses a control code takes precedence over
      // the terminal's use of that key.
      if (target < 0 && terminal_key(con, key)) continue;
      if (target < 0 && menu[cur].kind < kMenuYesNo) {
        // Typing on a drive, number, text or list item opens its editor: the key is pushed back
        // unfolded, so the editor reads it as its first input. A character that is a hot key in
        // this menu never gets this far.
        push_key(con, key & 0xFF);
        target = cur;
        mode = kModeTyped;
      } else if (target < 0) {
        scr_alert(con);
        continue;
      }
    }

    // The activated item becomes current, even one the links never reach.
    cur = target;
    menu[0].cursor_offset = static_cast<uint8_t>(cur);
    if (shown != cur) {
      highlight(ctx, menu, shown, cur);
      shown = cur;
    }
    MenuItem& c = menu[cur];
    const int result = menu_item_do(ctx, c);
    repaint = true;  // the item was redrawn or written over
    if (result == 1) return 0;
    if (result == 3) {
      scr_alert(con);
      continue;
    }
    // Clearing the flag makes the top of the loop redraw everything, but the bar may still move on
    // below before that happens.
    if (result == 2) con.scr.menu_intact = 0;
    // A command may change settings the menu shows (the size limits put
    // back after the erase question): show the values as they are now.
    if (c.kind == kMenuCommand && con.scr.menu_intact) {
      for (int i = 0; i <= n; ++i) menu_item_draw(ctx, menu[i]);
    }
    // The down link is followed only when the manual_cursor setting is off, and set_current
    // ignores a link to an item that cannot be current.
    if (!ctx.set.manual_cursor && moves_on(c.kind, mode)) set_current(c.down);
  }
}

}  // namespace dv
