// The screen writers: the DOS method (text and ANSI sequences on standard
// output) and the direct methods (cells in the video buffer), with the
// layer's own cursor, scrolling under the menu box and the message routine.
#include "console/screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/keyboard.h"

namespace dv {
namespace {

// Text buffer segment of each method (DOS, MDA, CGA, EGA, VGA).
constexpr uint16_t kSegments[5] = {0, 0xB000, 0xB800, 0xB800, 0xB800};

// A configured geometry outside these bounds (a damaged configuration file)
// would make no usable screen.
constexpr int kMaxRows = 255;
constexpr int kMaxColumns = 255;
// A column argument past this is treated as this; it only has to stay far
// beyond any screen without overflowing the cursor arithmetic.
constexpr int kMaxColumnArg = 1 << 16;

// What the console device information byte of DOS holds for the console:
// a device, standard input and output, fast output.
constexpr uint8_t kConsoleDeviceInfo = 0x93;

// Where one writer call sends its text: the listing sink, the video buffer,
// standard output, or (a DOS write while a direct method is active) both
// the buffer and standard output.
struct Way {
  bool video = false;
  bool dos = false;
  OutputSink* sink = nullptr;
};

bool direct(const Console& con) { return con.scr.method != kMethodDos; }

void dos_out(Console& con, std::string_view bytes) {
  if (con.os.device && !bytes.empty()) con.os.device->write_stdout(bytes);
}

std::string cursor_sequence(int row, int col) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\033[%u;%uH", static_cast<unsigned>(row + 1),
                static_cast<unsigned>(col + 1));
  return buf;
}

Way way_of(Console& con, int dest) {
  if (dest == kDestOutput && con.listing) return {false, false, con.listing};
  // The DOS method keeps the grid of what it wrote too, so that the
  // terminal can be drawn again (resized, too small, stopped, Ctrl+L).
  if (!direct(con)) return {true, true, nullptr};
  if (dest == kDestDos) {
    // Text sent through DOS lands where the hardware cursor is: put it
    // there first. It also goes into video memory, as on DOS.
    scr_show(con);
    return {true, true, nullptr};
  }
  return {true, false, nullptr};
}

int cell_count(const Console& con) {
  return std::min(con.scr.rows * con.scr.columns, static_cast<int>(con.video.cells.size()));
}

platform::Cell* cell(Console& con, int index) {
  if (index < 0 || index >= cell_count(con)) return nullptr;
  return &con.video.cells[static_cast<size_t>(index)];
}

platform::Cell blank_of(const ScreenState& s) {
  return {static_cast<uint8_t>(s.blank_cell & 0xFF), static_cast<uint8_t>(s.blank_cell >> 8)};
}

void fill(Console& con, int from, int count, platform::Cell c) {
  for (int i = 0; i < count; ++i)
    if (platform::Cell* p = cell(con, from + i)) *p = c;
}

// Moves the rows under scroll_top up by one and blanks the last row. The
// console of the DOS method scrolls the whole screen.
void scroll_video(Console& con) {
  ScreenState& s = con.scr;
  int first = direct(con) ? std::min(s.scroll_top, s.rows - 1) : 0;
  for (int r = first; r + 1 < s.rows; ++r)
    for (int c = 0; c < s.columns; ++c) {
      platform::Cell* to = cell(con, r * s.columns + c);
      platform::Cell* from = cell(con, (r + 1) * s.columns + c);
      if (to && from) *to = *from;
    }
  fill(con, (s.rows - 1) * s.columns, s.columns, blank_of(s));
}

// Scrolls until n cells from the cursor no longer reach the end of the
// screen (or the cursor is on the first row); the rows scrolled.
int make_room(Console& con, int n, const Way& w) {
  ScreenState& s = con.scr;
  int total = s.rows * s.columns;
  int scrolled = 0;
  while (s.cursor / 2 + n >= total && s.cursor / 2 >= s.columns) {
    if (w.video) scroll_video(con);
    if (!direct(con) || s.scroll_top == 0) s.menu_intact = 0;  // the DOS console scrolls by itself
    s.cursor -= s.columns * 2;
    ++scrolled;
  }
  return scrolled;
}

// Room for a message placed by cursor position: the console scrolls by
// itself only under text that runs past its end, which a message need not
// do, so on the DOS method it is scrolled here as far as the layer's rows
// moved up.
void make_message_room(Console& con, int n, const Way& w) {
  const int scrolled = make_room(con, n, w);
  if (w.dos && scrolled > 0)
    dos_out(con, cursor_sequence(con.scr.rows - 1, 0) +
                     std::string(static_cast<size_t>(scrolled), '\n'));
}

// Text for the terminal on the DOS method: control bytes in it (an ESC in a
// disk label or a database) would be taken as terminal commands, so they go
// out as '?'. The layer's own sequences do not pass through here.
std::string shown_safely(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return out;
}

// Characters written as they are (no control codes), advancing the cursor.
void put_run(Console& con, const Way& w, std::string_view text) {
  if (text.empty()) return;
  if (w.sink) {
    w.sink->write(text);
    return;
  }
  ScreenState& s = con.scr;
  int n = static_cast<int>(text.size());
  make_room(con, n, w);
  if (w.video) {
    int at = s.cursor / 2;
    for (int i = 0; i < n; ++i)
      if (platform::Cell* p = cell(con, at + i))
        *p = {static_cast<uint8_t>(text[static_cast<size_t>(i)]), s.attribute};
  }
  if (w.dos) dos_out(con, shown_safely(text));
  s.cursor += 2 * n;
}

void new_line(Console& con, const Way& w) {
  if (w.sink) {
    w.sink->write("\n");
    return;
  }
  ScreenState& s = con.scr;
  s.cursor = (s.row() + 1) * s.columns * 2;
  make_room(con, 0, w);
  if (w.dos) dos_out(con, "\n");
}

void spaces(Console& con, const Way& w, int n) {
  if (n > 0) put_run(con, w, std::string(static_cast<size_t>(n), ' '));
}

std::string_view until_nul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The ANSI parameters of a role: style, foreground, background and the
// border's foreground. Values beyond the table's ranges are masked.
std::string role_sequence(const ColourTable& t, int r) {
  unsigned style = t.style[static_cast<size_t>(r)] & 3u;
  unsigned p1 = style == 2 ? 5 : style == 3 ? 1 : style;
  unsigned p2 = style >= 2 ? 5 : style;
  char buf[48];
  std::snprintf(buf, sizeof buf, "\033[0;%u;%u;3%u;4%u;5%um", p1, p2,
                t.fg[static_cast<size_t>(r)] & 7u, t.bg[static_cast<size_t>(r)] & 7u, t.fg[4] & 7u);
  return buf;
}

void role_out(Console& con, const Way& w, int r) {
  if (w.dos) dos_out(con, role_sequence(con.scr.colours, r));
}

// Highlighted output: the highlight attribute (and role sequence on the
// DOS method) around a write, then back to what was current.
struct Highlight {
  explicit Highlight(Console& c) : con(c), saved(c.scr.attribute) {
    con.scr.attribute = con.scr.role_attr[1];
    if (!direct(con)) dos_out(con, role_sequence(con.scr.colours, 1));
  }
  ~Highlight() {
    con.scr.attribute = saved;
    if (!direct(con)) dos_out(con, role_sequence(con.scr.colours, con.scr.current_role));
  }
  Highlight(const Highlight&) = delete;
  Highlight& operator=(const Highlight&) = delete;
  Console& con;
  uint8_t saved;
};

bool is_control(char c) { return c == 0x01 || c == '\t' || c == '\n' || c == '\v' || c == '\f'; }

void puts_way(Console& con, const Way& w, std::string_view text) {
  if (w.sink) {
    w.sink->write(text);  // the listing writer interprets 0x01 itself
    return;
  }
  ScreenState& s = con.scr;
  uint8_t start_attr = s.attribute;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && !is_control(text[j])) ++j;
    put_run(con, w, text.substr(i, j - i));
    if (j == text.size()) break;
    switch (text[j]) {
      case 0x01:
        new_line(con, w);
        spaces(con, w, con.wrap_indent);
        break;
      case '\t':
        s.attribute = start_attr;
        role_out(con, w, 0);
        break;
      case '\n':
        new_line(con, w);
        break;
      case '\v':
        if (s.col() != 0) new_line(con, w);
        break;
      case '\f':
        s.attribute = s.role_attr[1];
        role_out(con, w, 1);
        break;
    }
    i = j + 1;
  }
}

// A message part: highlighted, or plain through DOS for screen readers.
void message_text(Console& con, std::string_view text) {
  if (con.scr.dos_prompts) {
    scr_puts_dos(con, text);
  } else {
    Highlight hl(con);
    scr_puts(con, text);
  }
}

int method_of_letter(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'C':
      return kMethodCga;
    case 'E':
      return kMethodEga;
    case 'M':
      return kMethodMda;
    case 'V':
      return kMethodVga;
    default:
      return kMethodDos;
  }
}

// Stands in for the BIOS display detection: a terminal can show colour
// text cells; anything else gets the plain DOS method.
char detect_display(Console& con) {
  if (con.os.device && con.os.device->is_terminal()) {
    con.scr.use_colour = 1;
    return 'V';
  }
  return 'D';
}

void set_mode_sequence(Console& con) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\033[=%uh",
                static_cast<unsigned>(2 + (con.scr.use_colour ? 1 : 0)));
  dos_out(con, buf);
}

}  // namespace

uint8_t role_attribute(const ColourTable& t, int role) {
  // ANSI colour numbers to the adapter's colour bits.
  static constexpr uint8_t kBits[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  static constexpr uint8_t kStyle[4] = {0x00, 0x08, 0x80, 0x88};
  auto r = static_cast<size_t>(role);
  return static_cast<uint8_t>(kBits[t.fg[r] & 7] + 16 * kBits[t.bg[r] & 7] +
                              kStyle[t.style[r] & 3]);
}

void apply_colours(Console& con, bool set_mode) {
  ScreenState& s = con.scr;
  for (int r = 0; r < 4; ++r) s.role_attr[static_cast<size_t>(r)] = role_attribute(s.colours, r);
  s.attribute = s.role_attr[0];
  s.blank_cell = static_cast<uint16_t>(0x20 | s.role_attr[0] << 8);
  // The value the adapter's border register would get; a terminal has no
  // border to paint, so it is only kept.
  static constexpr uint8_t kBits[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  switch (s.method) {
    case kMethodCga:
      s.border = static_cast<uint8_t>(role_attribute(s.colours, 4) + 0x30);
      break;
    case kMethodEga:
    case kMethodVga:
      s.border = static_cast<uint8_t>(kBits[s.colours.fg[4] & 7] + 8 * kBits[s.colours.bg[4] & 7]);
      break;
    default:
      s.border = 0;
      break;
  }
  if (set_mode && s.method == kMethodDos) set_mode_sequence(con);
}

void scr_box(Console& con, int left, int top, int right, int bottom) {
  constexpr uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188,
                    kHorizontal = 205, kVertical = 186;
  const int width = right - left + 1;
  scr_role(con, 0);
  for (int r = top; r <= bottom; ++r) {
    scr_goto(con, left, r);
    if (r == top || r == bottom) {
      scr_putc(con, r == top ? kTopLeft : kBottomLeft);
      for (int c = 1; c < width - 1; ++c) scr_putc(con, kHorizontal);
      scr_putc(con, r == top ? kTopRight : kBottomRight);
    } else {
      scr_putc(con, kVertical);
      scr_goto(con, right, r);
      scr_putc(con, kVertical);
    }
  }
  if (width >= con.scr.columns) return;
  for (int r = top + 1; r <= bottom; ++r) {
    scr_goto(con, right + 1, r);
    scr_paint(con, kPaintShadow, 2);
  }
  scr_goto(con, left + 2, bottom + 1);
  scr_paint(con, kPaintShadow, std::min(width, con.scr.columns - 2));
}

void scr_clear(Console& con) {
  ScreenState& s = con.scr;
  s.scroll_top = s.below_menu = s.next_line = s.output_below = s.menu_intact = 0;
  s.blank_cell = static_cast<uint16_t>(0x20 | s.attribute << 8);
  fill(con, 0, s.rows * s.columns, blank_of(s));
  if (!direct(con)) dos_out(con, "\033[H\033[2J");
  s.cursor = 0;
}

void scr_clear_eol(Console& con) {
  ScreenState& s = con.scr;
  int at = s.cursor / 2;
  int end = (at / s.columns + 1) * s.columns;
  // The terminal erases in the colours of the text being written.
  fill(con, at, end - at, direct(con) ? blank_of(s) : platform::Cell{' ', s.attribute});
  if (!direct(con)) dos_out(con, "\033[K");
}

void scr_blank(Console& con, int n) {
  ScreenState& s = con.scr;
  if (n <= 0) return;
  fill(con, s.cursor / 2, n, direct(con) ? blank_of(s) : platform::Cell{' ', s.attribute});
  if (direct(con)) return;
  dos_out(con, std::string(static_cast<size_t>(n), ' '));
  dos_out(con, cursor_sequence(s.row(), s.col()));
}

void scr_goto(Console& con, int col, int row) {
  ScreenState& s = con.scr;
  row = std::clamp(row, 0, s.rows - 1);
  col = std::clamp(col, 0, kMaxColumnArg);
  s.cursor = (row * s.columns + col) * 2;
  if (!direct(con)) dos_out(con, cursor_sequence(row, col));
}

void scr_forward(Console& con, int n) {
  if (n <= 0) return;
  n = std::min(n, kMaxColumnArg);
  con.scr.cursor += 2 * n;
  if (!direct(con)) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "\033[%uC", static_cast<unsigned>(n));
    dos_out(con, buf);
  }
}

void scr_cr(Console& con) {
  ScreenState& s = con.scr;
  s.cursor = s.row() * s.columns * 2;
  if (!direct(con)) dos_out(con, "\r");
}

void scr_newline(Console& con, int dest) { new_line(con, way_of(con, dest)); }

void scr_skip(Console& con, int n, int dest) {
  Way w = way_of(con, dest);
  if (n >= 0) {
    spaces(con, w, n);
    return;
  }
  if (w.sink) return;
  n = std::max(n, -con.scr.cursor / 2);
  con.scr.cursor += 2 * n;
  if (w.dos) dos_out(con, std::string(static_cast<size_t>(-n), '\b'));
}

void scr_putc(Console& con, uint8_t c, int dest) {
  char ch = static_cast<char>(c);
  put_run(con, way_of(con, dest), std::string_view(&ch, 1));
}

void scr_puts(Console& con, std::string_view text, int dest) {
  puts_way(con, way_of(con, dest), until_nul(text));
}

void scr_put_hl(Console& con, std::string_view text) {
  Highlight hl(con);
  Way w = way_of(con, kDestScreen);
  text = until_nul(text);
  for (size_t i = 0; i <= text.size();) {
    size_t j = std::min(text.find('\n', i), text.size());
    put_run(con, w, text.substr(i, j - i));
    if (j < text.size()) new_line(con, w);
    i = j + 1;
  }
}

void scr_field(Console& con, int n, const char* text, int dest) {
  if (n <= 0) return;
  std::string s;
  if (text) s.assign(text, strnlen(text, static_cast<size_t>(n)));
  s.resize(static_cast<size_t>(n), ' ');
  put_run(con, way_of(con, dest), s);
}

void scr_field_hl(Console& con, int n, const char* text) {
  Highlight hl(con);
  scr_field(con, n, text);
}

void scr_role(Console& con, int role) {
  if (role < 0 || role > 3) return;
  ScreenState& s = con.scr;
  s.attribute = s.role_attr[static_cast<size_t>(role)];
  s.current_role = role;
  if (!direct(con)) dos_out(con, role_sequence(s.colours, role));
}

void scr_paint(Console& con, int kind, int n) {
  if (!direct(con)) return;
  ScreenState& s = con.scr;
  uint8_t a = kind == kPaintBar ? s.role_attr[3] : kind == kPaintShadow ? 0 : s.role_attr[0];
  if (n <= 0) n = 1;
  for (int i = 0; i < n; ++i)
    if (platform::Cell* p = cell(con, s.cursor / 2 + i)) p->attr = a;
}

void scr_number(Console& con, long value, int width, int dest) {
  width = std::clamp(width, -kMaxColumns * kMaxRows, kMaxColumns * kMaxRows);
  int len = std::snprintf(nullptr, 0, "%*ld", width, value);
  std::string s(static_cast<size_t>(len) + 1, '\0');
  std::snprintf(s.data(), s.size(), "%*ld", width, value);
  s.pop_back();
  put_run(con, way_of(con, dest), s);
}

void scr_say(Console& con, bool dos, std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) {
    if (dos)
      scr_puts_dos(con, t);
    else
      scr_puts(con, t);
  }
}

void scr_puts_dos(Console& con, std::string_view text) {
  scr_puts(con, text, con.scr.dos_prompts ? kDestDos : kDestScreen);
}

void scr_putc_dos(Console& con, uint8_t c) {
  scr_putc(con, c, con.scr.dos_prompts ? kDestDos : kDestScreen);
}

void scr_puts_line(Console& con, std::string_view text, int dest) {
  scr_puts(con, text, dest);
  scr_newline(con, dest);
}

int scr_message(Console& con, std::string_view text, int flags) {
  ScreenState& s = con.scr;
  if (con.message_log) con.message_log(text);
  s.output_below = 1;
  if (!(flags & kMsgNoAlert)) scr_alert(con);
  Way screen = way_of(con, kDestScreen);
  if (flags & kMsgLastRow) {
    make_message_room(con, s.columns - 1, screen);
    scr_goto(con, 0, s.rows - 1);
  } else if (!(flags & kMsgAtCursor)) {
    // A fresh line: under the previous messages, or under the cursor when
    // it has gone further down.
    if (s.row() >= s.next_line) s.next_line = s.row() + (s.col() != 0 ? 1 : 0);
    s.cursor = s.next_line * s.columns * 2;
    make_message_room(con, s.columns, screen);
    s.next_line = s.row();
    scr_goto(con, 0, s.next_line);
    ++s.next_line;
  }
  message_text(con, text);
  scr_clear_eol(con);
  if (flags & kMsgNoWait) {
    // Work may follow for long before anything else is written: show it.
    scr_show(con);
    return 0;
  }
  message_text(con, " - hit any key");
  int key = get_key(con);
  if (key == 3) con.kbd.user_break = 1;
  if (flags & kMsgLastRow) return key;
  scr_newline(con);
  return 0;
}

void scr_alert(Console& con) {
  if (!con.scr.alarm_off) dos_out(con, "\a");
}

void scr_end_line(Console& con) { scr_puts(con, "\v"); }

void scr_clear_rows(Console& con, int from, int to) {
  to = std::min(to, con.scr.rows - 1);
  for (int r = std::max(from, 0); r <= to; ++r) {
    scr_goto(con, 0, r);
    scr_clear_eol(con);
  }
  scr_goto(con, 0, from);
}

void scr_apply_display(Console& con, int method) {
  ScreenState& s = con.scr;
  if (method == -1) {
    s.mode_off = 0x01;
    s.mode_on = 0x2D;
    auto value = con.os.env.get("DVXDISP");
    char letter = value ? (value->empty() ? '\0' : (*value)[0]) : detect_display(con);
    method = method_of_letter(letter);
    s.start_method = method;
    s.start_segment = kSegments[method];
  }
  if (method < kMethodDos || method > kMethodVga) method = kMethodDos;
  s.method = s.menu_method = method;
  s.rows = std::clamp(s.screen_height, 1, kMaxRows);
  s.columns = std::clamp(s.screen_width, 1, kMaxColumns);
  s.video_segment = kSegments[method];
  s.centre = s.columns / 2;
  if (con.video.rows != s.rows || con.video.columns != s.columns)
    con.video.resize(s.rows, s.columns);
  // The BIOS screen-size call and the adapter's border and mode registers
  // have nothing to act on here.
  apply_colours(con, true);
  if (method == kMethodCga) s.mode_on = static_cast<uint8_t>(0x2D - 4 * (s.use_colour ? 1 : 0));
  scr_role(con, 0);
}

void scr_restore(Console& con) {
  ScreenState& s = con.scr;
  scr_raw_mode(con, 2);
  int method = s.method;
  uint16_t segment = s.video_segment;
  s.method = s.start_method;
  s.video_segment = s.start_segment;
  apply_colours(con, true);
  s.method = method;
  s.video_segment = segment;
  scr_clear(con);
}

void scr_raw_mode(Console& con, int kind) {
  ScreenState& s = con.scr;
  if (kind < 0 || kind > 2) return;
  if (kind < 2 && !s.raw_mode) return;
  if (kind == 2 && !s.device_info_saved) return;
  // The terminal device owns the terminal's modes; only the bookkeeping of
  // the saved state is kept, so that a restore knows there is one.
  if (!s.device_info_saved) {
    s.saved_device_info = kConsoleDeviceInfo;
    s.device_info_saved = true;
  }
}

void scr_show(Console& con) {
  if (!con.os.device) return;
  ScreenState& s = con.scr;
  con.video.cursor_row = std::clamp(s.row(), 0, s.rows - 1);
  con.video.cursor_col = std::clamp(s.col(), 0, s.columns - 1);
  if (direct(con)) {
    con.video.text_attr = -1;
    con.os.device->present(con.video);
  } else {
    con.video.text_attr = s.attribute;
    con.os.device->present_written(con.video);
  }
}

}  // namespace dv
