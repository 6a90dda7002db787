// Flow control of long output on the screen: the "--More--" line pager and
// the keyboard poll that pauses (Ctrl-S) or stops (Ctrl-C) a listing.
// Listings of every kind use them; the caller keeps the line counter and
// decides what a stop means to it.
#pragma once
#include "console/console.h"

namespace dv {

// Counts one line about to be printed on `lines` (the caller's counter,
// reset to 1 before a listing). When a page is full, "--More--" waits for a
// key on the last row, the screen is cleared and counting restarts at 1.
// Under a menu box a page is the rows below the box.
void more_pager(Console& con, int& lines);

// Reads every key typed since the last call, without waiting, unless the
// type-ahead already holds 18 keys. Ctrl-S pauses until the next key (a
// second Ctrl-S, or any key, which is then not kept); Ctrl-C empties the
// type-ahead and ends a pause; other keys go to the type-ahead for the
// next prompt. Returns true when Ctrl-C was read: the caller's stop request.
bool poll_keyboard(Console& con);

// True when the user asked long work to stop: the user-break flag, set
// here too by an outside interrupt (SIGINT) that arrived since the last
// key read. Cheap enough to ask for every entry of a long loop.
bool user_break_requested(Console& con);

}  // namespace dv
