// The line editor and the prompts built on it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"

namespace dv {

enum EditFlags : int {
  EF_MACROS = 0x01,
  EF_UPPER = 0x02,
  EF_PLACEHOLDER = 0x04,
  EF_EDGE_EXIT = 0x08,
  EF_SWALLOW = 0x10,
  EF_EXT_RETURN = 0x20,
  EF_AT_END = 0x40,
  EF_TAB_RETURN = 0x80,
};

// Edits `text` in place (at most len characters) in a window of `width`
// cells at (col, row); col < 0 means the cursor. Returns 13, 27, 18 or the
// key that made it return.
int edit_field(Console& con, int len, int width, int col, int row, std::string& text, int flags);
// " INSERT  ON " or " INSERT OFF " at the end of the last row, in the
// status role.
void show_insert_indicator(Console& con);
// A name typed at the cursor; nullopt for an empty answer or Escape.
std::optional<std::string> getname(Console& con, int maxlen, bool upper, std::string_view def);
long get_number(Console& con, long def, int width);
int get_key_answer(Console& con, int def);
// 1 for Y, 0 for N; def 0 shows N, 1 shows Y, -1 none.
int ask_yes_no(Console& con, int def);
uint16_t get_date(Console& con, std::string_view name, uint16_t def);
void get_date_range(Console& con, uint16_t& earliest, uint16_t& latest);
// kind 0 input, 1 output. 0 when a name was given, 1 after Escape.
int ask_file_name(Console& con, int kind, std::string& name);
int ask_db_file_name(Console& con, int kind, std::string& name);
// Fills the missing drive, directory, name and extension of `name` from
// `fallback`, then from `builtin`. At most 60 characters.
std::string merge_file_name(std::string_view name, std::string_view fallback,
                            std::string_view builtin);
// Trims trailing blanks; 1 (after the message) when a blank remains.
int check_blank_name(Console& con, std::string& name);
// 0 when writing `name` may go ahead.
int confirm_overwrite(Console& con, std::string& name);
// Makes sure the drive of `path` (or the current drive) can be read,
// asking "Hit Y to retry, N to cancel operation: ". 0 when it can.
int check_drive(Console& con, std::string_view path);

}  // namespace dv
