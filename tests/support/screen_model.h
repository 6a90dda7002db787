// What a terminal shows for the bytes written to it, text only: cursor
// positioning, erasing, line feeds and wrapping, colours and modes skipped.
// Each UTF-8 character takes one cell and shows as '#' when not ASCII.
#pragma once
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace dv::test {

class ScreenModel {
 public:
  ScreenModel(int rows = 25, int columns = 80)
      : rows_(rows), columns_(columns), cells_(rows, blank()) {}

  void feed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i = control(bytes, i + 2);
      } else if (b == '\r') {
        col_ = 0;
      } else if (b == '\n') {
        line_feed();
      } else if (b == '\b') {
        col_ = std::max(col_ - 1, 0);
      } else if (b >= 0x20 && (b < 0x80 || b >= 0xC0)) {
        put(b < 0x80 ? static_cast<char>(b) : '#');
      }
    }
  }
  // The rows with trailing blanks removed.
  std::vector<std::string> rows() const {
    std::vector<std::string> out = cells_;
    for (auto& r : out) r.erase(r.find_last_not_of(' ') + 1);
    return out;
  }
  std::string text() const {
    std::string all;
    for (const auto& r : rows()) all += r + "\n";
    return all;
  }

 private:
  std::string blank() const { return std::string(static_cast<size_t>(columns_), ' '); }
  void line_feed() {
    if (++row_ < rows_) return;
    row_ = rows_ - 1;
    cells_.erase(cells_.begin());
    cells_.push_back(blank());
  }
  void put(char c) {
    if (col_ >= columns_) {
      col_ = 0;
      line_feed();
    }
    cells_[static_cast<size_t>(row_)][static_cast<size_t>(col_++)] = c;
  }
  // A CSI sequence from `i` (after ESC [); returns the index of its last byte.
  size_t control(std::string_view s, size_t i) {
    std::vector<int> p(1, 0);
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ';' ||
                            s[i] == '?' || s[i] == '=')) {
      if (s[i] == ';')
        p.push_back(0);
      else if (std::isdigit(static_cast<unsigned char>(s[i])))
        p.back() = p.back() * 10 + (s[i] - '0');
      ++i;
    }
    if (i >= s.size()) return i;
    switch (s[i]) {
      case 'H':
        row_ = std::clamp(p[0], 1, rows_) - 1;
        col_ = std::clamp(p.size() > 1 ? p[1] : 1, 1, columns_) - 1;
        break;
      case 'J':
        if (p[0] == 2) cells_.assign(static_cast<size_t>(rows_), blank());
        break;
      case 'K':
        if (col_ < columns_)
          cells_[static_cast<size_t>(row_)].replace(static_cast<size_t>(col_), std::string::npos,
                                                    static_cast<size_t>(columns_ - col_), ' ');
        break;
      case 'C':
        col_ = std::min(col_ + std::max(p[0], 1), columns_ - 1);
        break;
      default:
        break;  // colours, modes
    }
    return i;
  }

  int rows_, columns_;
  std::vector<std::string> cells_;
  int row_ = 0, col_ = 0;
};

}  // namespace dv::test
