// The colour selection screen: one line per role, its label in the role's
// own colours, and a cursor over the style, foreground and background cells
// that Space, + and - cycle. Every pass recomputes the attributes, so a
// direct method shows a change at once.
#include "console/colours.h"

#include <algorithm>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"

namespace dv {

const char* const kStyleNames[5] = {"none", "bold", "blink", "bold+blink", ""};
const char* const kColourNames[9] = {"black",   "red",  "green", "yellow", "blue",
                                     "magenta", "cyan", "white", ""};

namespace {

constexpr const char* kLabels[5] = {"  Normal text  ", "  Highlights   ", "  Status info  ",
                                    "  Selector bar ", "  Border color "};
constexpr int kFirstRow = 9;
enum Cell : int { kStyle = 0, kFore = 1, kBack = 2 };
// Largest value per cell; the values are kept within them by masking, as
// role_attribute reads them, so a value a file brought in cycles sanely.
constexpr uint16_t kLargest[3] = {3, 7, 7};

uint16_t& value_at(ColourTable& t, int cell, int role) {
  auto r = static_cast<size_t>(role);
  return cell == kStyle ? t.style[r] : cell == kFore ? t.fg[r] : t.bg[r];
}

// The roles shown, top to bottom: the selector bar only on a direct method
// (the DOS method paints no bar), the border only where there is one to set
// (not MDA). The cursor moves over the lines shown, so on the DOS method the
// fourth line is the border's.
std::vector<int> shown_roles(const ScreenState& s) {
  std::vector<int> roles{kRoleNormal, kRoleHighlight, kRoleStatus};
  if (s.method != kMethodDos) roles.push_back(kRoleBar);
  if (s.method != kMethodMda) roles.push_back(kRoleBorder);
  return roles;
}

void draw_heading(Console& con) {
  const int c = con.scr.centre;
  scr_goto(con, c - 8, 0);
  scr_puts(con, "Color Selection\n");
  scr_goto(con, c - 32, 2);
  scr_puts(con, "Use + and - keys to cycle forward and backward through colors,\n");
  scr_goto(con, c - 34, 3);
  scr_puts(con, "cursor arrow keys to select which item is to be changed, and ENTER\n");
  scr_goto(con, c - 36, 4);
  scr_puts(con, "when done.  On a monochrome system, blue on black will give underline.\n");
}

void draw_role(Console& con, int role, int row) {
  ColourTable& t = con.scr.colours;
  auto r = static_cast<size_t>(role);
  scr_goto(con, con.scr.centre - 28, row);
  scr_role(con, role == kRoleBorder ? kRoleNormal : role);
  scr_puts(con, kLabels[r]);
  scr_role(con, kRoleNormal);
  scr_skip(con, 4);
  scr_field(con, 12, kStyleNames[t.style[r] & 3]);
  scr_field(con, 12, kColourNames[t.fg[r] & 7]);
  if (role != kRoleBorder) scr_field(con, 10, kColourNames[t.bg[r] & 7]);
}

void draw_pass(Console& con, const std::vector<int>& roles, int cell, int line) {
  ScreenState& s = con.scr;
  apply_colours(con, false);
  scr_clear_rows(con, 6, s.rows - 1);
  scr_goto(con, s.centre - 9, 7);
  scr_field(con, 55, "Attribute   Foreground  Background");
  // The border has no blink: its style is none or bold.
  uint16_t& border_style = s.colours.style[kRoleBorder];
  if ((border_style & 3) >= 2) border_style = static_cast<uint16_t>((border_style & 3) - 2);
  for (size_t i = 0; i < roles.size(); ++i)
    draw_role(con, roles[i], kFirstRow + static_cast<int>(i));
  scr_box(con, s.centre - 29, 6, s.centre + 27, 6 + 3 + static_cast<int>(roles.size()));
  scr_goto(con, s.centre - 9 + 12 * cell, kFirstRow + line);
  scr_paint(con, kPaintBar, 10);
}

void cycle(uint16_t& v, int cell, int step) {
  const uint16_t top = kLargest[cell];
  const uint16_t cur = v & top;
  if (step > 0)
    v = cur == top ? 0 : static_cast<uint16_t>(cur + 1);
  else
    v = cur == 0 ? top : static_cast<uint16_t>(cur - 1);
}

}  // namespace

int set_colours(Console& con) {
  ScreenState& s = con.scr;
  scr_apply_display(con, s.menu_method);
  if (s.use_colour && s.method != kMethodMda) apply_colours(con, true);
  scr_role(con, kRoleNormal);
  scr_clear(con);
  draw_heading(con);
  const std::vector<int> roles = shown_roles(s);
  const int last = static_cast<int>(roles.size()) - 1;
  int cell = kStyle, line = 0;
  for (;;) {
    draw_pass(con, roles, cell, line);
    const int key = get_key(con);
    int to_cell = cell, to_line = line;
    switch (key) {
      case kKeyEnter:
      case kKeyEscape:
        scr_goto(con, 0, 14);
        return 0;
      case kKeySpace:
      case '+':
        cycle(value_at(s.colours, cell, roles[static_cast<size_t>(line)]), cell, +1);
        continue;
      case '-':
        cycle(value_at(s.colours, cell, roles[static_cast<size_t>(line)]), cell, -1);
        continue;
      case kKeyHome:
        to_cell = kStyle, to_line = 0;
        break;
      case kKeyLeft:
        to_cell = std::max(cell - 1, 0);
        break;
      case kKeyRight:
        to_cell = std::min(cell + 1, 2);
        break;
      case kKeyUp:
        to_line = std::max(line - 1, 0);
        break;
      case kKeyDown:
        to_line = std::min(line + 1, last);
        break;
      default:
        scr_alert(con);
        continue;
    }
    // The border has no background cell to move to.
    if (to_cell == kBack && roles[static_cast<size_t>(to_line)] == kRoleBorder) continue;
    cell = to_cell;
    line = to_line;
  }
}

}  // namespace dv
