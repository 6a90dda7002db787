// Keys: get_key over the type-ahead, the device and the mouse; the key
// remappings; the user-break flag; the 26 keyboard macros and their editor.
#pragma once
#include <string>

#include "console/console.h"

namespace dv {

// One key byte (the layer under get_key): type-ahead first, then the
// device (and the mouse when it is on). Input that has ended ends the
// program with exit status 1.
int read_key_byte(Console& con);
// Waits for one key and returns its code, remapped as configured.
int get_key(Console& con);
// Appends a byte to the type-ahead unless it holds more than 18.
void push_key(Console& con, int byte);
// Pushes a whole key code (two bytes for an extended key).
void push_key_code(Console& con, int key);
// The terminal's own keys, for the states where a key means nothing else:
// Ctrl+L draws the whole screen again, Ctrl+Z stops the program as a job
// (back redrawn). True when the key was one of them and has been acted on.
bool terminal_key(Console& con, int key);
// 0..25 for Alt+A..Alt+Z, -1 for any other key.
int macro_index(int key);
const std::string& macro_text(const Console& con, int index);
// Mode 0 empties the 26 macros; mode 1 runs the macro editor.
int edit_macros(Console& con, int mode);

}  // namespace dv
