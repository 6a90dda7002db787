// ScreenState: the screen method, geometry, attributes and the bookkeeping of
// the output area under the menu box.
#pragma once
#include <array>
#include <cstdint>

namespace dv {

enum ScreenMethod : int {
  kMethodDos = 0,
  kMethodMda = 1,
  kMethodCga = 2,
  kMethodEga = 3,
  kMethodVga = 4
};

// The colour table: style, foreground and background of the roles 0 to 4
// (normal, highlight, status, selector bar, border). Stored in the
// configuration file as 15 words in that order.
// The defaults are in the configuration item table (set_config_defaults).
struct ColourTable {
  std::array<uint16_t, 5> style{};
  std::array<uint16_t, 5> fg{};
  std::array<uint16_t, 5> bg{};
};

struct ScreenState {
  int method = kMethodDos;
  int start_method = kMethodDos;
  int menu_method = kMethodDos;
  uint16_t video_segment = 0;
  uint16_t start_segment = 0;
  int rows = 25;
  int columns = 80;
  int centre = 40;
  int cursor = 0;  // (row * columns + column) * 2
  uint8_t attribute = 0x07;
  std::array<uint8_t, 4> role_attr{0x07, 0x0F, 0x70, 0x50};
  int current_role = 0;
  uint16_t blank_cell = 0x0720;
  int use_colour = 0;
  int snow = 0;
  uint8_t mode_off = 0x01;
  uint8_t mode_on = 0x2D;
  int dos_prompts = 0;
  int raw_mode = 0;
  uint8_t saved_device_info = 0;
  bool device_info_saved = false;
  int bios_size = 0;
  uint16_t size_ax = 0, size_bx = 0;
  uint16_t exit_ax = 0, exit_bx = 0;
  int alarm_off = 0;
  int scroll_top = 0;
  int below_menu = 0;
  int next_line = 0;
  int output_below = 0;
  int menu_intact = 0;
  int crit_action = 3;
  // Border register value of the adapter (CGA colour select, EGA/VGA
  // overscan); 0 on MDA and DOS.
  uint8_t border = 0;

  // Configured geometry (Screen Height / Screen wIdth of the video menu);
  // set with the other configured values by set_config_defaults.
  int screen_height = 0;
  int screen_width = 0;
  ColourTable colours;

  int row() const { return cursor / 2 / columns; }
  int col() const { return cursor / 2 % columns; }
};

}  // namespace dv
