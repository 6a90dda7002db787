// The command-line modes: the arguments, a console that shows nothing, the
// start-up's configuration and database read, the selection of quick find
// or the text search, and the listing or export lines on standard output.
#include "dirvault/shell.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "config/config_items.h"
#include "config/file_names.h"
#include "core/catalog.h"
#include "core/database.h"
#include "core/string_writer.h"
#include "dirvault/shell_index.h"
#include "dirvault/startup.h"
#include "platform/cp437.h"
#include "report/html.h"
#include "report/listing.h"
#include "report/volumes.h"
#include "select/select.h"

namespace dv {
namespace {

enum class Mode { kNone, kFind, kSearch, kVolumes, kHtml, kIndex };

struct ShellArgs {
  Mode mode = Mode::kNone;
  std::vector<std::string> operands;  // patterns or texts
  std::optional<std::string> db;
  std::optional<std::string> sort;
  std::string html;  // the site's folder
  std::optional<std::string> label;
  bool csv = false;
  bool extended = false;  // the extended edition's settings and reading
};

constexpr int kOptionUniversal = 17;

bool is_option(const std::string& a) { return a.size() > 2 && a[0] == '-' && a[1] == '-'; }

// Nothing is shown and every question is answered No (a prompt for a name
// cannot arise: the names are given). A run that keeps asking anyway ends
// as though input had ended.
class SilentDevice : public platform::ConsoleDevice {
 public:
  void write_stdout(std::string_view) override {}
  void present(const platform::VideoBuffer&) override {}
  int read_key_byte() override { return ++reads_ > kMaxReads ? platform::kInputEnded : 'N'; }
  int poll_key_byte() override { return platform::kNoKey; }
  bool enable_mouse(bool) override { return false; }
  platform::MouseReport wait_mouse(int) override { return {}; }
  bool take_break() override { return false; }
  void suspend() override {}
  void resume() override {}
  void size(int& rows, int& columns) override {
    rows = 25;
    columns = 80;
  }

 private:
  static constexpr int kMaxReads = 256;
  int reads_ = 0;
};

// A message as one line: highlight marks dropped, line breaks as blanks.
std::string message_line(std::string_view text) {
  std::string flat;
  for (char c : text) {
    if (c == '\f' || c == '\t' || c == '\v') continue;
    if (c == '\n' || c == '\r') c = ' ';
    if (c == ' ' && (flat.empty() || flat.back() == ' ')) continue;
    flat += c;
  }
  while (!flat.empty() && flat.back() == ' ') flat.pop_back();
  std::string out;
  platform::append_glyphs(out, flat);
  return out;
}

int usage(const platform::Process& process, const std::string& what) {
  process.write_stderr("dirvault: " + what + "\nTry 'dirvault --help' for more information.\n");
  return kShellError;
}

// The arguments; an error text, or "" when they can be used.
std::string parse_args(const std::vector<std::string>& args, ShellArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!is_option(a)) {
      if (out.mode == Mode::kFind || out.mode == Mode::kSearch || out.mode == Mode::kIndex) {
        out.operands.push_back(a);
        continue;
      }
      return "unexpected argument " + a;
    }
    if (a == "--find" || a == "--search" || a == "--volumes" || a == "--html" || a == "--index") {
      if (out.mode != Mode::kNone)
        return "only one of --find, --search, --volumes, --html and --index may be given";
      out.mode = a == "--find"      ? Mode::kFind
                 : a == "--search"  ? Mode::kSearch
                 : a == "--volumes" ? Mode::kVolumes
                 : a == "--index"   ? Mode::kIndex
                                    : Mode::kHtml;
      if (out.mode == Mode::kHtml) {
        if (i + 1 >= args.size() || args[i + 1].empty()) return "--html needs the site's folder";
        out.html = args[++i];
      }
    } else if (a == "--csv") {
      out.csv = true;
    } else if (a == "--extended") {
      out.extended = true;
    } else if (a == "--db" || a == "--sort" || a == "--label") {
      if (i + 1 >= args.size()) return a + " needs a value";
      (a == "--db" ? out.db : a == "--sort" ? out.sort : out.label) = args[++i];
    } else {
      return "unknown option " + a;
    }
  }
  if (out.mode == Mode::kNone)
    return "one of --find, --search, --volumes, --html or --index is needed";
  if (out.mode == Mode::kIndex)
    return index_args_error(out.operands, out.label, out.csv || out.sort);
  if (out.label) return "--label applies to --index";
  if (out.mode == Mode::kFind && out.operands.empty())
    return "--find needs at least one file pattern";
  if (out.mode == Mode::kSearch && out.operands.empty()) return "--search needs at least one text";
  for (const std::string& t : out.operands)
    if (t.empty()) return "an empty pattern or text matches nothing";
  if ((out.mode == Mode::kVolumes || out.mode == Mode::kHtml) && out.sort)
    return "--sort applies to --find and --search";
  if (out.mode == Mode::kHtml && out.csv) return "--csv does not apply to --html";
  return "";
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Patterns and texts come from the host as UTF-8: they are matched in code
// page 437, upper case as typed on the full screen. One that holds a
// character the code page lacks can match no stored text and is left out
// (its character never becomes a wildcard).
std::vector<std::string> catalogue_texts(const std::vector<std::string>& host) {
  std::vector<std::string> out;
  for (const std::string& s : host) {
    bool lossy = false;
    std::string t = platform::utf8_to_cp437(s, '?', &lossy);
    if (!lossy) out.push_back(upper(std::move(t)));
  }
  return out;
}

// The database named on the command line. A host path (one with a '/')
// is reached through a drive of its own on the file's directory (through
// a link, the directory of the file it leads to); a DOS name is completed
// from the default as a command-line name is. `shown` is how messages
// name the database: as the user gave it.
bool set_database_name(Context& ctx, const std::string& given, std::string& error,
                       std::string& shown) {
  const size_t slash = given.rfind('/');
  if (slash == std::string::npos) {
    apply_name_argument(ctx.prog.db_file_name, given);
    shown = ctx.prog.db_file_name;
    return true;
  }
  platform::Drives& drives = ctx.os.drives;
  char letter = 0;
  for (char l = 'Y'; l >= 'D' && !letter; --l)
    if (!drives.mounted(l)) letter = l;
  std::string file;
  if (!letter) {
    error = "cannot reach " + given + ": no free drive letter";
    return false;
  }
  if (!drives.mount_file_dir(letter, given, file, error)) return false;
  ctx.prog.db_file_name = std::string(1, letter) + ":\\" + file;
  shown = given;
  return true;
}

// `text` with every `from` in it as `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return text;
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

// Quick find's file patterns, upper case.
std::vector<FileSpec> find_specs(const ShellArgs& a) {
  std::vector<FileSpec> specs;
  for (const std::string& s : a.operands) specs.push_back(split_filespec(upper(s)));
  return specs;
}

// Quick find's test: .ID entries stand for disks and directories and are
// left out.
bool found_entry(const SpecTest& specs, const FileEntry& e) { return !e.is_id() && specs.any(e); }

// The SelectionList of quick find: the entries matching the file
// patterns (of a table that may hold only those and their archives).
void select_found(Context& ctx, const SpecTest& specs) {
  Catalog& cat = ctx.cat;
  int kept = 0;
  for (int i = 0; i < cat.file_count; ++i)
    if (found_entry(specs, cat.files[static_cast<size_t>(i)]))
      cat.selection[static_cast<size_t>(kept++)] = static_cast<uint32_t>(i);
  cat.selection_count = kept;
}

// The selection of the text search (texts anywhere in the name,
// extension, comment or category), through the selection's own test. The
// search keeps .ID entries whose comment or category holds a text (their
// extension "ID" alone does not count).
void select_texts(Context& ctx, const ShellArgs& a) {
  SelectState& sel = ctx.sel;
  reset_selection_mode(ctx, false);
  for (SelectValue& v : sel.values) v = {};
  sel.options = {kOptionUniversal};
  std::vector<std::string> texts;
  for (const std::string& s : a.operands) texts.push_back("*" + upper(s));
  sel.values[static_cast<size_t>(kOptionUniversal + 10)].strings = texts;
  Catalog& cat = ctx.cat;
  int kept = 0;
  for (int i = 0; i < cat.file_count; ++i) {
    const FileEntry& f = cat.files[static_cast<size_t>(i)];
    if (f.is_id()) {
      bool text_hit = false;
      for (const std::string& t : texts)
        text_hit = text_hit || wild_match(t, f.comment) || wild_match(t, f.category);
      if (!text_hit) continue;
    } else if (reject_file(ctx, i)) {
      continue;
    }
    cat.selection[static_cast<size_t>(kept++)] = static_cast<uint32_t>(i);
  }
  cat.selection_count = kept;
}

// A listing entry's lines: each continuation starts a new line after the
// wrap indentation; trailing blanks go (a line of blanks is empty, without
// the indentation), and the text is shown as the terminal's glyphs.
void append_entry(StringWriter& out, std::string_view text, int indent) {
  const size_t blanks = static_cast<size_t>(std::max(indent, 0));
  // At most three bytes a glyph, or a line end and the indentation a mark,
  // and the last line end.
  char* o = out.room(text.size() * std::max<size_t>(3, blanks + 1) + 1);
  for (bool first = true;; first = false) {
    const size_t mark = text.find(kContinuation);
    std::string_view line = text.substr(0, mark);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (!first && !line.empty()) o = std::fill_n(o, blanks, ' ');
    o = platform::put_glyphs(o, line);
    *o++ = '\n';
    if (mark == std::string_view::npos) break;
    text.remove_prefix(mark + 1);
  }
  out.wrote(o);
}

// The page of a disk file without its margin: the configured paper width.
OutputTarget shell_target(const Context& ctx, bool csv) {
  OutputTarget out;
  out.destination = csv ? 'E' : 'D';
  out.exporting = csv;
  out.headers = false;
  out.separator = ',';
  out.quote_all = csv;
  out.line_width = ctx.set.paper_width > 0 ? ctx.set.paper_width : 79;
  out.wrap_indent = ctx.con.wrap_indent;
  return out;
}

// The found entries' lines, handed to standard output a block at a time
// (a block of a size that a write takes whole, and that is little to clear
// when the buffer is first made).
void list_selection(Context& ctx, bool csv) {
  constexpr size_t kBlock = 32 * 1024;
  const OutputTarget out = shell_target(ctx, csv);
  std::string text, block;
  block.reserve(kBlock + 4096);
  StringWriter lines(block, 0);
  int previous = -1;
  for (int i = 0; i < ctx.cat.selection_count; ++i) {
    const int index = ctx.cat.selection[static_cast<size_t>(i)];
    if (csv) {
      export_line(ctx, out, index, previous, text);
      append_entry(lines, text, 0);
    } else {
      format_entry(ctx, out.line_width, index, previous, text);
      append_entry(lines, text, out.wrap_indent);
    }
    previous = index;
    if (lines.size() >= kBlock) {
      ctx.os.process.write_stdout(lines.view());
      lines.cut(0);
    }
  }
  if (lines.size() != 0) ctx.os.process.write_stdout(lines.view());
}

// One line per disk in name order (equal names in catalogue order).
std::string list_volumes(Context& ctx, bool csv) {
  const OutputTarget out = shell_target(ctx, csv);
  std::vector<uint32_t> order(static_cast<size_t>(ctx.cat.disk_count));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return std::string_view(ctx.cat.disks[a].name, 11) <
           std::string_view(ctx.cat.disks[b].name, 11);
  });
  std::string result;
  StringWriter lines(result, 0);
  for (uint32_t d : order) {
    const DiskEntry& disk = ctx.cat.disks[d];
    append_entry(lines, csv ? export_volume(ctx.set, out, disk) : volume_line(ctx.set, disk), 0);
  }
  lines.finish();
  return result;
}

// The configuration and the database, read as at start-up. The messages
// shown meanwhile are collected: those of the configuration read count
// only when its file exists (a missing one leaves the defaults, as the
// full-screen program does).
struct Loaded {
  bool ok = false;
  bool whole_needed = false;  // a read of some entries only gave up
  std::vector<std::string> messages;
};

Loaded load_catalogue(Context& ctx, const LoadFilter& keep) {
  Loaded result;
  std::vector<std::string> log;
  ctx.con.message_log = [&log](std::string_view text) {
    std::string line = message_line(text);
    if (!line.empty()) log.push_back(line);
  };
  const bool config_exists = platform::dos_exists(ctx.os.drives, ctx.prog.cnf_file_name);
  ctx.hooks.getdvx = [&](Context& c, int, const LoadFilter& k) {
    if (config_exists) result.messages = log;
    log.clear();
    c.prog.db_name_given = true;
    const int status = getdvx(c, 0, k);
    result.ok = status == 0;
    result.whole_needed = status == 2;
    return result.ok ? 0 : 1;
  };
  apply_size_limits(ctx, 0, keep);
  ctx.con.message_log = nullptr;
  result.messages.insert(result.messages.end(), log.begin(), log.end());
  return result;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : " ") + l;
  return s;
}

// Quick find keeps only the entries it finds (and their archives), the
// volume list none; should such a read give up (a damaged catalogue), the
// whole is read again.
Loaded load_for(Context& ctx, const ShellArgs& a, const SpecTest& specs) {
  const ProgramState start = ctx.prog;
  LoadFilter keep;
  if (a.mode == Mode::kFind)
    keep = [&specs](const FileEntry& e, int) { return found_entry(specs, e); };
  else if (a.mode == Mode::kVolumes)
    keep = [](const FileEntry&, int) { return false; };
  Loaded loaded = load_catalogue(ctx, keep);
  if (!loaded.whole_needed) return loaded;
  ctx.prog = start;
  return load_catalogue(ctx, {});
}

int run(std::unique_ptr<Context>& context, const ShellArgs& a) {
  const platform::Process& process = context->os.process;
  set_config_defaults(*context);
  context->prog.extended = a.extended;
  build_file_names(*context, {});
  std::string dos_name, shown;
  if (a.db) {
    std::string error;
    if (!set_database_name(*context, *a.db, error, shown)) {
      process.write_stderr("dirvault: " + message_line(error) + "\n");
      return kShellError;
    }
    dos_name = context->prog.db_file_name;
  }
  const SpecTest specs(a.mode == Mode::kFind ? find_specs(a) : std::vector<FileSpec>());
  // Indexing may start the database.
  const bool db_exists = platform::dos_exists(context->os.drives, context->prog.db_file_name);
  Loaded loaded = load_for(*context, a, specs);
  Context& ctx = *context;
  // The drive made for a host path is ours, not the user's: messages name
  // the database as it was given.
  // (Messages are kept as shown, each name in them too.)
  if (a.db) {
    const std::string dos_shown = message_line(dos_name);
    for (std::string& m : loaded.messages) m = replaced(m, dos_shown, shown);
  }
  if (a.mode == Mode::kIndex && (loaded.ok || !db_exists)) {
    if (loaded.ok && !loaded.messages.empty())
      process.write_stderr("dirvault: " + joined(loaded.messages) + "\n");
    return index_from_shell(ctx, a.operands, a.label.value_or(""), message_line);
  }
  if (!loaded.ok) {
    if (loaded.messages.empty())
      loaded.messages.push_back("Unable to read " +
                                message_line(a.db ? shown : ctx.prog.db_file_name));
    process.write_stderr("dirvault: " + joined(loaded.messages) + "\n");
    return kShellError;
  }
  // Warnings of a load that went through (repairs, cut comments).
  if (!loaded.messages.empty()) process.write_stderr("dirvault: " + joined(loaded.messages) + "\n");

  if (a.mode == Mode::kHtml) {
    // The pages' title: the database as the user named it.
    const std::string title = a.db ? platform::utf8_to_cp437(*a.db, '?') : ctx.prog.db_file_name;
    const std::string error = publish_html_site(ctx.cat, title, a.html, [&](std::string_view line) {
      process.write_stderr("dirvault: " + std::string(line) + "\n");
    });
    if (error.empty()) return kShellFound;
    process.write_stderr("dirvault: " + error + "\n");
    return kShellError;
  }

  if (a.mode == Mode::kVolumes) {
    if (ctx.cat.disk_count == 0) return kShellNothing;
    process.write_stdout(list_volumes(ctx, a.csv));
    return kShellFound;
  }

  SortKeys& keys = ctx.sel.sort;
  keys = {};
  keys.keys[0] = SortKey{0, 1};
  keys.count = 1;
  if (a.sort) {
    std::vector<std::string> log;
    ctx.con.message_log = [&log](std::string_view text) { log.push_back(message_line(text)); };
    const bool ok = parse_sort_keys(ctx, *a.sort, 0, keys);
    ctx.con.message_log = nullptr;
    if (!ok) return usage(process, joined(log));
  }
  if (a.operands.empty())
    ctx.cat.selection_count = 0;  // only texts nothing can hold
  else if (a.mode == Mode::kFind)
    select_found(ctx, specs);
  else
    select_texts(ctx, a);
  if (ctx.cat.selection_count == 0) return kShellNothing;
  if (keys.keys[0].key != 0)
    sort_selection(ctx, ctx.cat.selection.data(), ctx.cat.selection_count, compare_files);
  list_selection(ctx, a.csv);
  return kShellFound;
}

}  // namespace

bool is_shell_mode(const std::vector<std::string>& args) {
  return !args.empty() && is_option(args[0]);
}

int shell_main(platform::Platform& os, const std::vector<std::string>& args, ShellEnd end,
               bool extended) {
  ShellArgs a;
  if (std::string error = parse_args(args, a); !error.empty()) return usage(os.process, error);
  a.extended = a.extended || extended;
  a.operands = catalogue_texts(a.operands);
  SilentDevice silent;
  platform::ConsoleDevice* before = os.device;
  os.device = &silent;
  // Large: the context holds the whole program state.
  auto ctx = std::make_unique<Context>(os);
  const int status = run(ctx, a);
  if (end == ShellEnd::kExit) {
    // Everything has been written (standard output and error are not
    // buffered); the process's end frees the catalogue faster than its
    // entries one by one.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  ctx.reset();
  os.device = before;
  return status;
}

}  // namespace dv
