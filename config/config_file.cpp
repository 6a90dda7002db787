// Reading and writing the configuration file. Every field comes from the
// configuration item table; the lists of letters and numbers are tied to
// positions so that files from older and newer writers both load.
#include "config/config_file.h"

#include <algorithm>
#include <climits>
#include <new>

#include "config/config_items.h"
#include "config/extended_file.h"
#include "config/textline.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "platform/files.h"
#include "platform/safe_save.h"

namespace dv {
namespace {

using platform::DosFile;

constexpr std::string_view kMagic = "DVXCONfig";
constexpr size_t kMagicCompared = 8;
constexpr size_t kMagicLine = 9;
constexpr size_t kSpecName = 8, kSpecExt = 3;
constexpr size_t kStartPathLine = 66;  // "X:" and the directory

// Letters of the yes/no and extraction lists.
int letter_value(int c) { return c == 'Y' ? 1 : c == 'M' ? 2 : 0; }
char value_letter(int v) { return v == 0 ? 'N' : v == 2 ? 'M' : 'Y'; }

void store(Context& ctx, const ConfigItem* item, int value) {
  if (item && item->ref) setting_set(item->ref(ctx), config_clamp(*item, value));
}

bool read_word(DosFile& f, uint16_t& w) {
  int lo = f.getc();
  if (lo < 0) return false;
  int hi = f.getc();
  if (hi < 0) return false;
  w = static_cast<uint16_t>(lo | hi << 8);
  return true;
}

// A list of letters ended by a zero byte; letters past the positions this
// table knows are skipped.
bool read_letters(Context& ctx, DosFile& f, ConfigList list) {
  const int n = config_list_size(list);
  for (int pos = 1;; pos = std::min(pos + 1, n + 1)) {
    int c = f.getc();
    if (c < 0) return false;
    if (c == 0) return true;
    if (pos <= n) store(ctx, config_item_at(list, pos), letter_value(c));
  }
}

// Entries of a marker byte and a word, ended by a zero marker.
bool read_numbers(Context& ctx, DosFile& f) {
  const int n = config_list_size(ConfigList::kNumbers);
  for (int pos = 1;; pos = std::min(pos + 1, n + 1)) {
    int marker = f.getc();
    if (marker < 0) return false;
    if (marker == 0) return true;
    uint16_t w;
    if (!read_word(f, w)) return false;
    if (pos <= n) store(ctx, config_item_at(ConfigList::kNumbers, pos), w);
  }
}

bool read_text(Context& ctx, DosFile& f, const ConfigItem& item) {
  std::string line;
  if (item.kind == ConfigKind::kStartPath) {
    if (!read_text_line(f, line, kStartPathLine + 1)) return false;
    if (!line.empty()) ctx.set.start_drive = line[0];
    item.ref(ctx).as_text()->assign(line.size() > 2 ? line.substr(2) : std::string());
    return true;
  }
  if (!read_text_line(f, line, item.max + 1u)) return false;
  *item.ref(ctx).as_text() = line;
  return true;
}

enum class ExceptionRead { kOk, kDamaged, kNoMemory };

// Each entry is charged against the free memory, so that a hostile file
// with endless pairs runs out as a small machine would instead of growing
// the list without bound.
ExceptionRead read_exceptions(Context& ctx, DosFile& f) {
  auto& list = ctx.set.exception_list;
  list.clear();
  long budget = static_cast<long>(std::min<uint64_t>(ctx.os.memory.available(), LONG_MAX));
  for (;;) {
    FileSpec spec;
    if (!read_text_line(f, spec.name, kSpecName + 1) || !read_text_line(f, spec.ext, kSpecExt + 1))
      return ExceptionRead::kDamaged;
    if (spec.name.empty() && spec.ext.empty()) return ExceptionRead::kOk;
    budget -= static_cast<long>(sizeof(FileSpec));
    if (budget < 0) return ExceptionRead::kNoMemory;
    try {
      list.push_back(std::move(spec));
    } catch (const std::bad_alloc&) {
      return ExceptionRead::kNoMemory;
    }
  }
}

// Everything after the file is open. False at the first damaged field.
bool read_fields(Context& ctx, DosFile& f) {
  auto& con = ctx.con;
  std::string magic;
  if (!read_text_line(f, magic, kMagicLine + 1) ||
      magic.compare(0, kMagicCompared, kMagic.substr(0, kMagicCompared)) != 0)
    return false;
  for (int pos = 1; pos <= config_list_size(ConfigList::kDrives); ++pos) {
    int c = f.getc();
    if (c < 0) return false;
    store(ctx, config_item_at(ConfigList::kDrives, pos), c);
  }
  for (int pos = 1; pos <= config_list_size(ConfigList::kMacros); ++pos)
    if (!read_text(ctx, f, *config_item_at(ConfigList::kMacros, pos))) return false;
  if (!read_letters(ctx, f, ConfigList::kLetters)) return false;
  if (con.scr.raw_mode) scr_raw_mode(con, 1);
  if (!read_letters(ctx, f, ConfigList::kExtraction)) return false;
  if (!read_numbers(ctx, f)) return false;
  // The method, rows and columns just read are already the video menu's
  // values; the date style takes effect at once.
  apply_date_style(ctx);
  for (int pos = 1; pos <= config_list_size(ConfigList::kColours); ++pos) {
    uint16_t w;
    if (!read_word(f, w)) return false;
    store(ctx, config_item_at(ConfigList::kColours, pos), w);
  }
  apply_colours(con, false);
  scr_role(con, 0);
  return true;
}

bool read_closing_lines(Context& ctx, DosFile& f) {
  for (int pos = 1; pos <= config_list_size(ConfigList::kTextLines); ++pos)
    if (!read_text(ctx, f, *config_item_at(ConfigList::kTextLines, pos))) return false;
  return true;
}

int read_error(Context& ctx, DosFile& f, const std::string& name) {
  auto& con = ctx.con;
  scr_apply_display(con, con.scr.start_method);
  scr_clear(con);
  scr_message(con, "\nError reading configuration file " + name, kMsgNoWait);
  scr_message(con, "possibly created by a previous version of DIRVAULT?", kMsgNoAlert);
  f.close();
  return 1;
}

// What the writer stores for a position: the value in use for the screen
// entries, the setting otherwise, 0 for a position no item holds.
int saved_value(Context& ctx, ConfigList list, int pos) {
  const ConfigItem* item = config_item_at(list, pos);
  if (!item) return 0;
  SettingAccess from = item->in_use ? item->in_use : item->ref;
  return from ? setting_get(from(ctx)) : 0;
}

void put_word(std::string& out, int v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

// A text as one line of the file: no line feed inside, at most `max`
// characters, so that a reader finds the next field where it belongs.
void put_line(std::string& out, std::string_view text, size_t max) {
  std::string line;
  for (char c : text)
    if (c != '\n' && line.size() < max) line += c;
  out += line;
  out += '\n';
}

}  // namespace

void apply_date_style(Context& ctx) {
  if (ctx.set.date_style < 0 || ctx.set.date_style > 3) ctx.set.date_style = 0;
  ctx.con.prm.date_style = ctx.set.date_style;
}

int getconf(Context& ctx, int mode) {
  auto& con = ctx.con;
  con.scr.output_below = 1;
  std::string name = ctx.prog.cnf_file_name;
  if (mode == 0) {
    if (ask_file_name(con, 0, name) != 0) return 1;
    ctx.prog.cnf_file_name = name;
  }
  if (check_drive(con, name) != 0) return 1;
  DosFile f;
  if (f.open(ctx.os.drives, name, platform::OpenMode::kRead) != platform::kOk) {
    scr_message(con, "Configuration file " + name + " not found.\nConfiguration unchanged",
                kMsgNoAlert);
    return 1;
  }
  if (!read_fields(ctx, f)) return read_error(ctx, f, name);
  switch (read_exceptions(ctx, f)) {
    case ExceptionRead::kOk:
      break;
    case ExceptionRead::kDamaged:
      return read_error(ctx, f, name);
    case ExceptionRead::kNoMemory:
      scr_message(con, "Out of memory in getconf", 0);
      f.close();
      return 1;
  }
  if (!read_closing_lines(ctx, f)) return read_error(ctx, f, name);
  f.close();
  scr_apply_display(con, con.scr.menu_method);
  scr_clear(con);
  scr_say(con, con.scr.dos_prompts, {"Configuration initialized from file ", name, "\n"});
  if (ctx.prog.extended) load_companion(ctx);
  return 0;
}

std::string config_file_bytes(Context& ctx) {
  std::string out;
  put_line(out, kMagic, kMagic.size());
  for (int pos = 1; pos <= config_list_size(ConfigList::kDrives); ++pos)
    out += static_cast<char>(saved_value(ctx, ConfigList::kDrives, pos));
  for (int pos = 1; pos <= config_list_size(ConfigList::kMacros); ++pos) {
    const ConfigItem* item = config_item_at(ConfigList::kMacros, pos);
    put_line(out, *item->ref(ctx).as_text(), item->max);
  }
  for (ConfigList list : {ConfigList::kLetters, ConfigList::kExtraction}) {
    for (int pos = 1; pos <= config_list_size(list); ++pos)
      out += value_letter(saved_value(ctx, list, pos));
    out += '\0';
  }
  for (int pos = 1; pos <= config_list_size(ConfigList::kNumbers); ++pos) {
    out += 'V';
    put_word(out, saved_value(ctx, ConfigList::kNumbers, pos));
  }
  out += '\0';
  for (int pos = 1; pos <= config_list_size(ConfigList::kColours); ++pos)
    put_word(out, saved_value(ctx, ConfigList::kColours, pos));
  // An entry with neither part would read back as the end of the list and
  // shift every later field, so it is left out.
  for (const FileSpec& spec : ctx.set.exception_list) {
    if (spec.name.empty() && spec.ext.empty()) continue;
    put_line(out, spec.name, kSpecName);
    put_line(out, spec.ext, kSpecExt);
  }
  out += "\n\n";
  for (int pos = 1; pos <= config_list_size(ConfigList::kTextLines); ++pos) {
    const ConfigItem* item = config_item_at(ConfigList::kTextLines, pos);
    const std::string& text = *item->ref(ctx).as_text();
    if (item->kind == ConfigKind::kStartPath)
      put_line(out, std::string{ctx.set.start_drive, ':'} + text, kStartPathLine);
    else
      put_line(out, text, item->max);
  }
  return out;
}

int save_whole_file(Context& ctx, const std::string& name, std::string_view bytes,
                    std::string_view not_saved, const std::string& write_error) {
  platform::SafeSave save(ctx.os.drives, name);
  if (save.open() != platform::kOk) {
    scr_message(ctx.con,
                "Unable to open " + name + ", " + std::string(not_saved) + "\n" +
                    platform::open_failure(save, ctx.os.drives.crit_error),
                0);
    return 1;
  }
  using Step = platform::SafeSave::Step;
  if (save.file().write(bytes) != platform::kOk || save.finish() != Step::kDone ||
      save.commit("") != Step::kDone) {
    scr_message(ctx.con, write_error, 0);
    return 1;
  }
  return 0;
}

int save_config(Context& ctx) {
  auto& con = ctx.con;
  std::string name = ctx.prog.cnf_file_name;
  if (ask_file_name(con, 1, name) != 0) return 1;
  if (check_blank_name(con, name) != 0 || check_drive(con, name) != 0) return 1;
  ctx.prog.cnf_file_name = name;
  if (save_whole_file(ctx, name, config_file_bytes(ctx), "configuration info not saved",
                      "Error writing configuration file") != 0)
    return 1;
  scr_say(con, con.scr.dos_prompts, {"\nConfiguration file ", name, " saved"});
  // The extended edition's own settings go beside it.
  if (ctx.prog.extended) return save_companion(ctx);
  return 0;
}

void install_config_hooks(Context& ctx) {
  ctx.con.save_config = [&ctx](Console&) { save_config(ctx); };
}

}  // namespace dv
