// The printer definition: control strings and label and cover geometry
// read from the user's definition file (report/printer_def.h reads it).
#pragma once
#include <string>

namespace dv {

struct PrinterDef {
  bool loaded = false;    // a file was read completely
  std::string file_name;  // the name last used, offered next time
  std::string printer_name, label_id;
  // Control strings: bytes sent as they are.
  std::string multi_init, label_init, cover_init, deinit;
  int label_margin = 0, label_columns = 0, label_width = 0, label_separation = 0;
  int label_length = 0, label_printable = 0;
  int cover_margin = 0, cover_width = 0, cover_length = 0;
  std::string cover_advance, box_side, box_top;
  std::string box_upper_left, box_upper_right, box_lower_left, box_lower_right;
};

}  // namespace dv
