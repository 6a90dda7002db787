// The screen writers. Every character the programs show goes through these,
// by the active method: DOS (ANSI sequences on standard output) or one of the
// direct methods (the video buffer, drawn on the terminal at each key wait).
#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace dv {

// Destinations of the writers: 0 the current listing device, 1 the screen by
// the active method, 2 the screen through DOS even on a direct method.
enum Dest : int { kDestOutput = 0, kDestScreen = 1, kDestDos = 2 };

// scr_message flags.
enum MessageFlags : int { kMsgLastRow = 1, kMsgNoAlert = 2, kMsgNoWait = 4, kMsgAtCursor = 8 };

// scr_paint kinds.
enum PaintKind : int { kPaintNormal = 0, kPaintBar = 1, kPaintShadow = 2 };

void scr_clear(Console& con);
void scr_clear_eol(Console& con);
void scr_blank(Console& con, int n);
void scr_goto(Console& con, int col, int row);
void scr_forward(Console& con, int n);
void scr_cr(Console& con);
void scr_newline(Console& con, int dest = kDestScreen);
void scr_skip(Console& con, int n, int dest = kDestScreen);
void scr_putc(Console& con, uint8_t c, int dest = kDestScreen);
void scr_puts(Console& con, std::string_view text, int dest = kDestScreen);
void scr_put_hl(Console& con, std::string_view text);
void scr_field(Console& con, int n, const char* text, int dest = kDestScreen);
void scr_field_hl(Console& con, int n, const char* text);
void scr_role(Console& con, int role);
void scr_paint(Console& con, int kind, int n);
void scr_number(Console& con, long value, int width, int dest = kDestScreen);
// Writes the strings one after another, each through scr_puts_dos when
// `dos` is set (callers pass dos_prompts), else through scr_puts.
void scr_say(Console& con, bool dos, std::initializer_list<std::string_view> texts);
void scr_puts_dos(Console& con, std::string_view text);
void scr_putc_dos(Console& con, uint8_t c);
void scr_puts_line(Console& con, std::string_view text, int dest = kDestScreen);
// Message with pause; returns the key read (with kMsgLastRow) or 0.
int scr_message(Console& con, std::string_view text, int flags = 0);
void scr_alert(Console& con);
void scr_end_line(Console& con);
void scr_clear_rows(Console& con, int from, int to);
// Applies the display settings; method -1 chooses by DVXDISP or detection.
void scr_apply_display(Console& con, int method);
void scr_restore(Console& con);
void scr_raw_mode(Console& con, int kind);
// Computes the role attributes, the current attribute, the blank cell and
// the border from the colour table; with `set_mode`, on the DOS method, also
// writes the ANSI set-mode sequence.
void apply_colours(Console& con, bool set_mode);
// The video attribute of a role (0..4) of the colour table: foreground
// colour bits + 16 x background bits, 08h for bold, 80h for blink.
uint8_t role_attribute(const ColourTable& table, int role);
// A double-line box from (left, top) to (right, bottom) in the normal role,
// with a shadow right of it and under it where the screen has room.
void scr_box(Console& con, int left, int top, int right, int bottom);
// Shows the video buffer and the hardware cursor (direct methods) before a
// key wait.
void scr_show(Console& con);

}  // namespace dv
