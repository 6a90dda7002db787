// The single-line field editor and the prompts built on it: names, numbers,
// one-key and yes/no answers, dates, file names with the defaulting rule,
// the overwrite confirmation and the drive check made before disk access.
#include "console/prompts.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "platform/files.h"

namespace dv {

namespace {

// Only a to z change. Codes above 127 and key codes outside ASCII come back as they are, so
// callers may pass raw bytes.
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// These characters separate words for Ctrl-Left and Ctrl-Right, so each part of a path, a name or
// a date is a stop of its own.
bool is_delimiter(char c) {
  for (char d : std::string_view(" .,;-\\/"))
    if (c == d) return true;
  return false;
}

// The keys that neither type nor blank a placeholder.
bool is_editing_key(int k) {
  switch (k) {
    case kKeyEnter:
    case 10:
    case 18:
    case kKeyEscape:
    case kKeyHome:
    case kKeyEnd:
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown:
    case kKeyPgUp:
    case kKeyPgDn:
    case kKeyIns:
    case kKeyDel:
    case kKeyCtrlLeft:
    case kKeyCtrlRight:
    case kKeyCtrlEnd:
      return true;
    default:
      return false;
  }
}

void say(Console& con, std::initializer_list<std::string_view> texts) {
  scr_say(con, con.scr.dos_prompts != 0, texts);
}

}  // namespace

void show_insert_indicator(Console& con) {
  int role = con.scr.current_role;
  // The 12 characters end one cell short of the last column. Writing that cell too would make
  // put_run scroll the screen, because it makes room as soon as a run reaches the end of the last
  // row.
  scr_goto(con, con.scr.columns - 13, con.scr.rows - 1);
  scr_role(con, 2);
  scr_puts(con, con.prm.insert_mode ? " INSERT  ON " : " INSERT OFF ");
  // The role is put back but the cursor is not. edit_field moves the cursor to its place again
  // before it reads the next key.
  scr_role(con, role);
}

namespace {

// The editor's working state for one call.
struct Field {
  Console& con;
  std::string& text;
  int len, width, col, row, flags;
  // d is the cursor's index in text, from 0 to its length, and e is the index of the first
  // character shown. place_window restores e <= d, which keeps the pointer in draw inside the
  // string.
  int d = 0, e = 0;
  int drawn_e = 0;  // the first character the window shows now
  bool edited = false;

  int g() const { return static_cast<int>(text.size()); }
  bool has(int f) const { return (flags & f) != 0; }

  void draw() {
    scr_goto(con, col, row);
    // scr_field pads with blanks to the full width, so a shortened text leaves no old characters
    // behind.
    scr_field(con, width, text.c_str() + e);
    drawn_e = e;
  }

  // Keeps the cursor inside the window, scrolling by a third of it.
  void place_window() {
    int step = std::max(1, width / 3);
    // Backspace can take e below zero; it is corrected here before anything is drawn.
    if (e < 0) e = 0;
    while (d < e) e = std::max(0, e - step);
    // A text that fits the window never scrolls right; with len equal to width the cursor may then
    // stand just after the last cell. Otherwise, at width 12 the step is 4: with e at 0, reaching
    // d = 12 moves e to 4.
    if (len > width)
      while (d - e >= width) e += step;
    // Redrawing only after a change keeps plain cursor movement from rewriting the field, and
    // leaves an untouched placeholder on the screen.
    if (e != drawn_e || edited) draw();
    edited = false;
  }

  void word_left() {
    // Needs d > 0, which act checks first. Stepping back before looking also keeps the index valid
    // when the cursor stands after the last character.
    --d;
    while (d > 0 && is_delimiter(text[static_cast<size_t>(d)])) --d;
    while (d > 0 && !is_delimiter(text[static_cast<size_t>(d)])) --d;
  }

  void word_right() {
    while (d < g() && is_delimiter(text[static_cast<size_t>(d)])) ++d;
    while (d < g() && !is_delimiter(text[static_cast<size_t>(d)])) ++d;
    // Steps over the one delimiter that ended the word: in "AB CD" the cursor goes from 0 to 3,
    // the C.
    if (d < g()) ++d;
  }

  void type(int c) {
    // The limit is on the cursor, not on the length, so a full text can still be changed at any
    // position before its end.
    if (d > len - 1) {
      scr_alert(con);
      return;
    }
    auto ch = static_cast<char>(c);
    if (con.prm.insert_mode) {
      text.insert(static_cast<size_t>(d), 1, ch);
      // Inserting into a full text drops its last character: with len 5, typing X at index 1 of
      // ABCDE gives AXBCD.
      if (g() > len) text.resize(static_cast<size_t>(len));
    } else if (d == g()) {
      text.push_back(ch);
    } else {
      text[static_cast<size_t>(d)] = ch;
    }
    ++d;
    edited = true;
  }

  void append_macro(int index) {
    // Macro text goes to the end of the field wherever the cursor is, and what exceeds len is
    // dropped without an alert. It does not pass through get_key, so the upper-casing done on keys
    // in edit_field has to be repeated here.
    for (char c : macro_text(con, index)) {
      if (g() >= len) break;
      text.push_back(static_cast<char>(has(EF_UPPER) ? upper(static_cast<unsigned char>(c)) : c));
    }
    d = g();
    edited = true;
  }

  // Acts on one key; returns the key that ends the edit, or -1 to go on.
  int act(int k) {
    bool edge = has(EF_EDGE_EXIT);
    switch (k) {
      case kKeyEnter:
      case 10:
        scr_newline(con);
        return kKeyEnter;
      case 18:
        return 18;
      case kKeyEscape:
        con.prm.esc_aborted = 1;
        return kKeyEscape;
      case kKeyHome:
        if (edge && d == 0) return k;
        d = e = 0;
        return -1;
      case kKeyEnd:
        if (edge && d == g()) return k;
        d = g();
        return -1;
      case kKeyLeft:
        if (d > 0)
          --d;
        else if (edge)
          return k;
        return -1;
      case kKeyRight:
        if (d < g())
          ++d;
        else if (edge)
          return k;
        return -1;
      case kKeyUp:
      case kKeyDown:
        return edge ? k : -1;
      case kKeyPgUp:
        d = std::max(0, d + 5 - width);
        return -1;
      case kKeyPgDn:
        d = std::clamp(d + width - 5, 0, g());
        return -1;
      case kKeyIns:
        con.prm.insert_mode = !con.prm.insert_mode;
        show_insert_indicator(con);
        return -1;
      case kKeyDel:
        if (d < g()) {
          text.erase(static_cast<size_t>(d), 1);
          edited = true;
        }
        return -1;
      case kKeyCtrlLeft:
        if (d == 0) return edge ? k : -1;
        word_left();
        return -1;
      case kKeyCtrlRight:
        if (edge && d >= g()) return k;
        word_right();
        return -1;
      case kKeyCtrlEnd:
        text.resize(static_cast<size_t>(d));
        edited = true;
        return -1;
      case kKeyBackspace:
        if (d > 0) {
          text.erase(static_cast<size_t>(d - 1), 1);
          if (e >= d - 1) e -= width / 3;
          --d;
          edited = true;
        }
        return -1;
      case kKeyTab:
        if (has(EF_TAB_RETURN)) return kKeyTab;
        break;
      default:
        break;
    }
    if (k >= 32 && k <= 255) {
      type(k);
      return -1;
    }
    if ((k & 0xFF) == 0) {
      if (has(EF_EXT_RETURN)) return k;
      int m = has(EF_MACROS) ? macro_index(k) : -1;
      if (m >= 0) {
        append_macro(m);
        return -1;
      }
    }
    if (!has(EF_SWALLOW)) return k;
    if (terminal_key(con, k)) return -1;
    scr_alert(con);
    return -1;
  }
};

}  // namespace

// Each pass places the window, puts the cursor back, reads a key and hands it to Field::act until
// that returns a key. The text is changed directly in the caller's string, so Escape leaves the
// changes made so far in it.
int edit_field(Console& con, int len, int width, int col, int row, std::string& text, int flags) {
  // Cleared on every call, so the flag describes the latest edit only.
  con.prm.esc_aborted = 0;
  if (len < 0) len = 0;
  if (width < 1) width = 1;
  if (col < 0) {
    col = con.scr.col();
    row = con.scr.row();
  }
  if (static_cast<int>(text.size()) > len) text.resize(static_cast<size_t>(len));
  Field f{con, text, len, width, col, row, flags};
  if (f.has(EF_AT_END)) f.d = f.g();
  f.e = f.drawn_e = f.d > width ? f.d - width : 0;
  // An empty field with a placeholder keeps what the caller wrote there
  // until the first key that types.
  bool placeholder = f.has(EF_PLACEHOLDER) && text.empty();
  // Marks the field as changed so that the first place_window draws it, except when a placeholder
  // has to stay visible.
  f.edited = !placeholder;
  for (;;) {
    f.place_window();
    scr_goto(con, col + f.d - f.e, row);
    int k = get_key(con);
    if (f.has(EF_UPPER) && k < 256) k = upper(k);
    if (placeholder && !is_editing_key(k)) {
      if (text.empty()) {
        // The hint is wiped before the key is acted on, because a key that changes no text, such
        // as a rejected one, causes no redraw.
        scr_goto(con, col, row);
        scr_field(con, width, nullptr);
      }
      placeholder = false;
    }
    int r = f.act(k);
    if (r >= 0) return r;
  }
}

std::optional<std::string> getname(Console& con, int maxlen, bool upper_case,
                                   std::string_view def) {
  con.scr.output_below = 1;
  if (maxlen < 0) maxlen = 0;
  std::string text(def.substr(0, static_cast<size_t>(maxlen)));
  int flags = EF_MACROS | EF_PLACEHOLDER | EF_SWALLOW | (upper_case ? EF_UPPER : 0);
  if (edit_field(con, maxlen, maxlen, -1, 0, text, flags) == kKeyEscape) {
    constexpr std::string_view kAborted = "*** Command aborted ***\n";
    if (con.scr.columns - con.scr.col() < 24) scr_newline(con);
    scr_puts_dos(con, kAborted);
    text.clear();
  }
  if (text.empty()) return std::nullopt;
  return text;
}

namespace {

// One number as %d and %ld read it: blanks, an optional sign and digits,
// from position i. Saturates far beyond 32 bits so that callers can check
// the range without overflowing.
bool scan_int(std::string_view s, size_t& i, long long& value) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t first = i;
  long long v = 0;
  // The cap at 2 to the 40th is applied after every digit, so the next multiplication by ten stays
  // far inside 64 bits, however many digits follow.
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
    v = std::min(v * 10 + (s[i] - '0'), 1LL << 40);
  // No digits means failure: value is left unset, though i may already be past blanks and a sign.
  if (i == first) return false;
  value = negative ? -v : v;
  return true;
}

// "%ld%c" with exactly one conversion: the number and nothing after it.
// Values beyond 32 bits are malformed too.
bool parse_number(std::string_view s, long& value) {
  size_t i = 0;
  long long v = 0;
  // " 12" and "+7" pass; "12 " and "12x" fail because something follows the number. The range is
  // checked before the cast because long may have only 32 bits.
  if (!scan_int(s, i, v) || i != s.size() || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<long>(v);
  return true;
}

}  // namespace

long get_number(Console& con, long def, int width) {
  con.prm.bad_number = 0;
  std::string text;
  edit_field(con, width, width, -1, 0, text, EF_MACROS | EF_PLACEHOLDER | EF_SWALLOW);
  // An empty answer takes the default with bad_number still 0. A malformed one also returns the
  // default, but with an alert and bad_number 1.
  if (text.empty()) return def;
  long value = 0;
  if (parse_number(text, value)) return value;
  scr_alert(con);
  con.prm.bad_number = 1;
  return def;
}

int get_key_answer(Console& con, int def) {
  // 0xFF means no default: nothing is shown and Enter returns itself. Otherwise the default is
  // written and the cursor steps back onto it, so the typed character replaces it.
  if (def != 0xFF) {
    scr_putc_dos(con, static_cast<uint8_t>(def));
    scr_skip(con, -1);
  }
  int k;
  for (;;) {
    k = get_key(con);
    if (k != kKeyUp && k != kKeyDown && k != kKeyLeft && k != kKeyRight) break;
  }
  if (k == kKeyEnter) {
    k = def == 0xFF ? kKeyEnter : def;
  } else if (k != kKeyEscape && k < 256) {
    k = upper(k);
    // Control keys are echoed in caret form: code 3 prints ^ and then 3 + 64 = 67, the C.
    if (k < 32) {
      scr_putc_dos(con, '^');
      scr_putc_dos(con, static_cast<uint8_t>(k + 64));
    } else {
      scr_putc_dos(con, static_cast<uint8_t>(k));
    }
  }
  scr_newline(con);
  return k;
}

int ask_yes_no(Console& con, int def) {
  // With no default a blank is shown, and Enter returns that blank, which is neither Y nor N, so
  // the question is asked again. Escape does not leave this loop either.
  int shown = def == 0 ? 'N' : def == 1 ? 'Y' : ' ';
  for (;;) {
    int a = get_key_answer(con, shown);
    if (a == 'Y') return 1;
    if (a == 'N') return 0;
    say(con, {"\nY or N answer required: "});
  }
}

namespace {

// Field order of the date prompt by date style: the input positions of the
// month, the day and the year.
struct DateOrder {
  // The name is shown in the prompt; the three numbers are indexes into the values in typing
  // order. For yy/mm/dd, 91/03/05 has its year at 0, month at 1 and day at 2.
  const char* name;
  int month, day, year;
};
constexpr DateOrder kDateOrders[4] = {
    {"mm/dd/yy", 0, 1, 2},
    {"dd/mm/yy", 1, 0, 2},
    {"yy/mm/dd", 1, 2, 0},
    {"dd/mm/yy", 1, 0, 2},
};

// "%d/%d/%d": how many numbers were converted before the first mismatch.
int scan_date(std::string_view s, long long out[3]) {
  size_t i = 0;
  int n = 0;
  while (n < 3) {
    if (n > 0) {
      // The slash must follow the number directly, while blanks after it are skipped by scan_int.
      // Text after the third number is not looked at.
      if (i >= s.size() || s[i] != '/') break;
      ++i;
    }
    if (!scan_int(s, i, out[n])) break;
    ++n;
  }
  return n;
}

}  // namespace

uint16_t get_date(Console& con, std::string_view name, uint16_t def) {
  // The clamp keeps a date style outside 0 to 3 from indexing past the table.
  const DateOrder& order = kDateOrders[std::clamp(con.prm.date_style, 0, 3)];
  for (;;) {
    say(con, {"Enter ", name, " date (", order.name, "): (no limit)"});
    // Steps back over the ten characters of "(no limit)". getname starts with an empty text and a
    // placeholder, so the hint stays visible until something is typed.
    scr_skip(con, -10);
    std::optional<std::string> text = getname(con, 10, true, "");
    if (!text) return def;
    long long v[3] = {0, 0, 0};
    if (scan_date(*text, v) < 3) {
      say(con, {"\nInvalid date"});
      scr_newline(con);
      continue;
    }
    long long year = v[order.year];
    // Years are counted from 1900 here: 5 becomes 105 for 2005, 91 stays, and 1991 is reduced to
    // 91 by the next step.
    if (year < 80) year += 100;
    if (year > 1900) year -= 1900;
    // DOS date layout: years since 1980 from bit 9, month from bit 5, day in the low five bits. 5
    // March 1991 gives 11 * 512 + 3 * 32 + 5 = 5733.
    long long packed = (year - 80) * 512 + v[order.month] * 32 + (v[order.day] & 31);
    return static_cast<uint16_t>(packed);
  }
}

void get_date_range(Console& con, uint16_t& earliest, uint16_t& latest) {
  earliest = get_date(con, "earliest", 0);
  // The defaults 0 and 0xFFFF leave that side of the range open. After Escape at the first prompt,
  // latest keeps the caller's value.
  if (!con.prm.esc_aborted) latest = get_date(con, "latest", 0xFFFF);
}

namespace {

constexpr int kFileNameLen = 60;

int ask_name(Console& con, int kind, std::string_view what, std::string& name) {
  bool popup = con.prm.tab_popup;
  say(con, {"Enter/edit ", kind ? "output" : "input", what, popup ? ", TAB popup," : "", " or ",
            "ESC", ":\n"});
  int flags = EF_MACROS | EF_UPPER | EF_SWALLOW | (popup ? EF_TAB_RETURN : 0);
  int col = con.scr.col(), row = con.scr.row();
  for (;;) {
    int k = edit_field(con, kFileNameLen, kFileNameLen, col, row, name, flags);
    if (k == kKeyEscape) return 1;
    if (k != kKeyTab) return 0;
    if (con.file_browser) return con.file_browser(con, name);
    scr_alert(con);
  }
}

}  // namespace

int ask_file_name(Console& con, int kind, std::string& name) {
  return ask_name(con, kind, " configuration file name", name);
}

int ask_db_file_name(Console& con, int kind, std::string& name) {
  return ask_name(con, kind, " database file name", name);
}

namespace {

struct NameParts {
  std::string drive, dir, base, ext;
};

// Cuts a path into parts of DOS size: C:\DATA\LONGFILENAME.TEXT gives C:, \DATA\, LONGFILE and
// .TEX. The directory keeps its last slash and the extension its point, so the parts can simply be
// joined again.
NameParts split_name(std::string_view s) {
  NameParts p;
  if (s.size() >= 2 && s[1] == ':') {
    p.drive = s.substr(0, 2);
    s.remove_prefix(2);
  }
  size_t slash = s.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    std::string_view dir = s.substr(0, slash + 1);
    size_t part = 0;
    for (char c : dir) {
      if (c == '\\' || c == '/') {
        p.dir += c;
        part = 0;
      } else if (part++ < 12) {
        p.dir += c;
      }
    }
    if (p.dir.size() > 62) p.dir.resize(62);
    s.remove_prefix(slash + 1);
  }
  size_t dot = s.find('.');
  p.base = s.substr(0, std::min<size_t>(dot, 8));
  // A point alone counts as an extension, so REPORT. does not pick up one from the fallback.
  if (dot != std::string_view::npos) p.ext = s.substr(dot, 4);
  return p;
}

// Each part comes from a, or from b where a has none: B:REPORT with C:\OUT\LIST.TXT gives
// B:\OUT\REPORT.TXT.
std::string merge_two(std::string_view a, std::string_view b) {
  NameParts x = split_name(a), y = split_name(b);
  auto pick = [](const std::string& first, const std::string& second) {
    return first.empty() ? second : first;
  };
  return pick(x.drive, y.drive) + pick(x.dir, y.dir) + pick(x.base, y.base) + pick(x.ext, y.ext);
}

}  // namespace

std::string merge_file_name(std::string_view name, std::string_view fallback,
                            std::string_view builtin) {
  std::string_view primary = !name.empty() ? name : !fallback.empty() ? fallback : builtin;
  std::string_view secondary = !fallback.empty() ? fallback : !name.empty() ? name : builtin;
  std::string merged = merge_two(merge_two(primary, secondary), builtin);
  if (merged.size() > 60) merged.resize(60);
  return merged;
}

int check_blank_name(Console& con, std::string& name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.find(' ') == std::string::npos) return 0;
  scr_message(con, "You don't really want a blank in the middle\nof the file name do you?",
              kMsgNoAlert);
  return 1;
}

int confirm_overwrite(Console& con, std::string& name) {
  // The drive is checked before the open, so that an unready disk is reported there. Below, any
  // failure to open is taken to mean that there is no file to overwrite.
  if (check_blank_name(con, name) || check_drive(con, name)) return 1;
  platform::DosFile f;
  if (f.open(con.os.drives, name, platform::OpenMode::kRead) != platform::kOk) return 0;
  f.close();
  say(con, {"File ", name, " already exists, OK to overwrite it (Y/N)? "});
  // No default is offered, so overwriting takes an explicit Y. The result is turned round because
  // 0 means go ahead.
  return ask_yes_no(con, -1) == 1 ? 0 : 1;
}

int check_drive(Console& con, std::string_view path) {
  platform::Drives& drives = con.os.drives;
  char drive = path.size() >= 2 && path[1] == ':'
                   ? static_cast<char>(upper(static_cast<unsigned char>(path[0])))
                   : drives.current_drive();
  char text[64];
  for (;;) {
    // Installing the critical-error handler clears the code.
    drives.crit_error = 0;
    platform::DiskFree f{};
    if (drive >= 'A' && drive <= 'Z')
      f = drives.disk_free(drive - 'A' + 1);
    else
      f.sectors_per_cluster = 0xFFFF;
    if (drives.crit_error) {
      std::snprintf(text, sizeof text, "Error reading drive %c:, is disk properly inserted?\n",
                    drive);
      scr_message(con, text, kMsgNoWait);
      say(con, {"Hit Y to retry, N to cancel operation: "});
      if (ask_yes_no(con, -1) == 1) continue;
      return 1;
    }
    if (f.sectors_per_cluster == 0xFFFF) {
      std::snprintf(text, sizeof text, "Invalid drive mode letter %c:", drive);
      scr_message(con, text, 0);
      return 1;
    }
    return 0;
  }
}

}  // namespace dv
