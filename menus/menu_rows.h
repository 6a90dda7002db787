// Row helpers for the menu tables: one call per item that names its parts
// (layout, links, action) instead of eighteen positional fields. Every menu
// table, the configuration menus included, is written with these.
#pragma once
#include <cstring>

#include "menus/menu.h"

namespace dv::rows {

// The header: title at row 1 and column `col`, the box from column `left`
// to `right` and from row 0 to `bottom`; the menu opens on item `opens_on`.
inline MenuItem header(const char* title, int col, int opens_on, int left, int right, int bottom) {
  MenuItem h;
  h.text = title;
  h.text_col = static_cast<int8_t>(col);
  h.row = 1;
  h.bar_width = static_cast<uint8_t>(std::strlen(title));
  h.cursor_offset = static_cast<uint8_t>(opens_on);
  h.up = static_cast<int8_t>(left);
  h.down = 0;
  h.left = static_cast<int8_t>(right);
  h.right = static_cast<int8_t>(bottom);
  return h;
}

// Where an item stands: its row, text column, value column, selection-bar
// width, the highlighted part of its text and the width of its value.
struct Layout {
  int row, col, value_col, bar, hl_start, hl_len, width;
};
// The items reached by Up, Down, Left and Right.
struct Links {
  int up, down, left, right;
};

inline MenuItem item(const char* text, int key, MenuKind kind, Layout at, Links to,
                     ValueRef value = {}, ValueRef extra = {}) {
  MenuItem m;
  m.text = text;
  m.hot_key = static_cast<uint8_t>(key);
  m.text_col = static_cast<int8_t>(at.col);
  m.value_col = static_cast<int8_t>(at.value_col);
  m.row = static_cast<uint8_t>(at.row);
  m.bar_width = static_cast<uint8_t>(at.bar);
  m.hl_start = static_cast<uint8_t>(at.hl_start);
  m.hl_len = static_cast<uint8_t>(at.hl_len);
  m.value_width = static_cast<uint8_t>(at.width);
  m.up = static_cast<int8_t>(to.up);
  m.down = static_cast<int8_t>(to.down);
  m.left = static_cast<int8_t>(to.left);
  m.right = static_cast<int8_t>(to.right);
  m.kind = kind;
  m.value = value;
  m.extra = extra;
  return m;
}

// A command: the bar covers the text; the hot key is highlighted at
// `hl_start` (two cells, "^F", for a control key).
inline MenuItem command(const char* text, int key, int row, int col, int hl_start, Links to,
                        CommandNumber number, ValueRef argument = {}) {
  const int bar = static_cast<int>(std::strlen(text));
  return item(text, key, kMenuCommand, {row, col, 0, bar, hl_start, key < ' ' ? 2 : 1, 0}, to,
              number, argument);
}

// A submenu, laid out as a command.
inline MenuItem submenu(const char* text, int key, int row, int col, int hl_start, Links to,
                        MenuItem* menu) {
  const int bar = static_cast<int>(std::strlen(text));
  return item(text, key, kMenuSubmenu, {row, col, 0, bar, hl_start, 1, 0}, to, menu);
}

inline MenuItem label(const char* text, int row, int col, int bar) {
  return item(text, 0, kMenuLabel, {row, col, 0, bar, 0, 0, 0}, {0, 0, 0, 0});
}

// "Return to ..." at the given row and column (hot key R), reached from
// `up`; it leaves the menu, running a command first when one is given.
inline MenuItem back(const char* text, int row, int col, int up, int self, ValueRef command = {},
                     ValueRef argument = {}) {
  return item(text, 'R', kMenuReturn, {row, col, 0, static_cast<int>(std::strlen(text)), 0, 1, 0},
              {up, self, self, self}, command, argument);
}

}  // namespace dv::rows
