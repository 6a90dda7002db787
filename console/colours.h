// The colour table's names and the colour selection screen. The attributes
// themselves come from role_attribute and apply_colours (console/screen.h).
#pragma once
#include <cstdint>

#include "console/console.h"

namespace dv {

// Role numbers of the colour table.
enum ColourRole : int {
  kRoleNormal = 0,
  kRoleHighlight = 1,
  kRoleStatus = 2,
  kRoleBar = 3,
  kRoleBorder = 4
};

// Names of the styles (0..3) and the ANSI colours (0..7), each list ended
// by an empty string.
extern const char* const kStyleNames[5];
extern const char* const kColourNames[9];

// The colour selection screen: cycles the style, foreground and background
// of each role while showing the result. Always 0; the table keeps what
// was chosen.
int set_colours(Console& con);

}  // namespace dv
