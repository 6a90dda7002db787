// The program-wide settings that are not the console's own (those live in
// ScreenState and KeyboardState). Names as the configuration menus give them.
// Their defaults live only in the configuration item table
// (config/config_items.cpp); set_config_defaults applies them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/extended_settings.h"

namespace dv {

// A name and extension pattern (selection option 1, the exception list).
struct FileSpec {
  std::string name;  // at most 8 characters
  std::string ext;   // at most 3 characters
};

struct Settings {
  // Printer configuration.
  int paper_width = 0, paper_length = 0, left_margin = 0, top_margin = 0, bottom_margin = 0;
  int form_feeds = 0, page_pause = 0, printer_port = 0;
  // PostScript.
  int use_postscript = 0, ps_disk = 0, ps_landscape = 0, ps_font_size = 0, ps_spacing = 0;
  // Size limits.
  int limit_files = 0, limit_subdirs = 0, limit_disks = 0;
  int max_comment_len = 0, max_category_len = 0;
  // Indexing.
  char drive1 = 0, drive2 = 0, label_drive = 0;
  int make_id_entries = 0, ask_replace = 0, auto_comment = 0, auto_category = 0;
  int ask_extract = 0, extract_comments = 0;
  std::string auto_category_text;
  char start_drive = 0;
  std::string start_dir;  // after the drive letter and colon
  int dummy_subdirs = 0, index_hidden = 0, ignore_backed_up = 0;
  // Extraction choices in the order of the configuration file: ARC ARK LBR
  // LZH LZS PAK PKA ZIP ZOO A?? GIF SDN BMP PCX TIF HYP (0 off, 1 on, 2 only
  // comments).
  std::array<int, 16> extract{};
  // Miscellaneous.
  int manual_cursor = 0, make_bak = 0, shell_prompt = 0, strip_high_bit = 0;
  // Selection and sorting defaults.
  std::string default_selection, default_sort_keys;
  std::vector<FileSpec> exception_list;
  // Output fields.
  int out_dup_flag = 0, out_size = 0, out_date = 0, out_time = 0, out_seconds = 0;
  int out_volume = 0, out_subdir = 0, out_archive_name = 0, out_comment = 0, out_category = 0;
  // Output format.
  int blank_between_headers = 0, blank_after_headers = 0, name_style = 0, date_style = 0;
  int archive_delim = 0, comment_delim = 0, width_subdir = 0, width_archive = 0, width_comment = 0;
  int comments_first = 0, comment_new_line = 0, max_wrap_lines = 0;
  // "Indentation for Wrapped lines" lives in the console (Console::wrap_indent),
  // where the screen writers expand the continuation mark.
  // Reserved entries of the configuration file, kept as read.
  std::array<int, 2> reserved_yes_no{};
  std::array<int, 6> reserved_numbers{};
  // The extended edition's own settings, kept in the companion file and
  // never in the configuration file.
  ExtendedSettings extended;
};

}  // namespace dv
