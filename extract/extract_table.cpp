// The extraction table: the 16 rows of extension pattern, reader and setting,
// tried in order; the first row whose setting is not 0 and whose pattern
// matches reads the file; the extended edition's rows. Also the steps every
// reader shares.
#include <array>
#include <cctype>

#include "console/prompts.h"
#include "console/screen.h"
#include "extract/extract.h"
#include "extract/readers.h"

namespace dv {
namespace {

struct ExtractRow {
  const char* pattern;
  ReaderFn reader;
};

// The row order is also the order of the settings (Settings::extract) and of
// the configuration file's extraction letters.
constexpr std::array<ExtractRow, 16> kExtractTable = {{
    {"ARC", arcadd},
    {"ARK", arcadd},
    {"LBR", lbradd},
    {"LZH", lzhadd},
    {"LZS", lzhadd},
    {"PAK", arcadd},
    {"PKA", arcadd},
    {"ZIP", zipadd},
    {"ZOO", zooadd},
    {"A??", arjadd},
    {"GIF", gifadd},
    {"SDN", arcadd},
    {"BMP", bmpadd},
    {"PCX", pcxadd},
    {"TIF", tifadd},
    {"HYP", hypadd},
}};

// '?' matches any one character or the end of the extension; the file's
// letters compare without regard to case.
bool extension_matches(std::string_view pattern, std::string_view ext) {
  size_t n = std::max(pattern.size(), ext.size());
  for (size_t i = 0; i < n; ++i) {
    char p = i < pattern.size() ? pattern[i] : 0;
    char e =
        i < ext.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(ext[i]))) : 0;
    if (p == '?') continue;
    if (p != e) return false;
  }
  return true;
}

std::string_view extension_of(std::string_view name) {
  size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// One way an extended row knows its files: the 8.3 extension and, where
// that extension also names other kinds of file (a plain .GZ, Word's .DOC,
// a code page's .CPI) or is cut from a longer one, the ending the long name
// must have. An entry without a long name then never matches it.
struct ExtendedMatch {
  const char* ext;
  const char* long_end;  // "" when the extension alone decides
};

struct ExtendedRow {
  const char* name;
  ExtFormat setting;  // the extended edition's setting that switches it
  ReaderFn reader;
  bool comments;  // the reader has an "Only comments" choice
  std::array<ExtendedMatch, 3> matches;
};

// Tried before the standard rows in the extended edition, so that an APK is
// read as the ZIP it is and not offered to the ARJ volumes' "A??".
const std::array<ExtendedRow, kExtendedRows> kExtendedTable = {{
    {"TAR", ExtFormat::kTar, libarchive_add, false, {{{"TAR", ""}}}},
    {"TAR.GZ", ExtFormat::kTgz, libarchive_add, false, {{{"TGZ", ""}, {"GZ", ".tar.gz"}}}},
    {"TAR.BZ2",
     ExtFormat::kTbz,
     libarchive_add,
     false,
     {{{"TBZ", ""}, {"TB2", ""}, {"BZ2", ".tar.bz2"}}}},
    {"TAR.XZ", ExtFormat::kTxz, libarchive_add, false, {{{"TXZ", ""}, {"XZ", ".tar.xz"}}}},
    {"TAR.ZST", ExtFormat::kTarZst, libarchive_add, false, {{{"TZS", ""}, {"ZST", ".tar.zst"}}}},
    {"7Z", ExtFormat::k7z, libarchive_add, false, {{{"7Z", ""}}}},
    {"RAR", ExtFormat::kRar, libarchive_add, false, {{{"RAR", ""}}}},
    {"CAB", ExtFormat::kCab, libarchive_add, false, {{{"CAB", ""}}}},
    {"CPIO", ExtFormat::kCpio, libarchive_add, false, {{{"CPI", ".cpio"}}}},
    {"XAR", ExtFormat::kXar, libarchive_add, false, {{{"XAR", ""}}}},
    {"ISO", ExtFormat::kIso, libarchive_add, false, {{{"ISO", ""}}}},
    {"JAR", ExtFormat::kZipBased, zipadd, true, {{{"JAR", ""}}}},
    {"APK", ExtFormat::kZipBased, zipadd, true, {{{"APK", ""}}}},
    {"EPUB", ExtFormat::kZipBased, zipadd, true, {{{"EPU", ""}}}},
    {"ODT", ExtFormat::kZipBased, zipadd, true, {{{"ODT", ""}}}},
    {"ODS", ExtFormat::kZipBased, zipadd, true, {{{"ODS", ""}}}},
    {"DOCX", ExtFormat::kZipBased, zipadd, true, {{{"DOC", ".docx"}}}},
    {"XLSX", ExtFormat::kZipBased, zipadd, true, {{{"XLS", ".xlsx"}}}},
    {"PNG", ExtFormat::kPng, pngadd, false, {{{"PNG", ""}}}},
    {"JPEG", ExtFormat::kJpeg, jpegadd, false, {{{"JPG", ""}, {"JPE", ""}}}},
    {"WEBP", ExtFormat::kWebp, webpadd, false, {{{"WEB", ".webp"}}}},
}};

bool ends_with_nocase(std::string_view s, std::string_view end) {
  if (s.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i])
      return false;
  }
  return true;
}

bool extended_matches(const ExtendedRow& row, std::string_view ext, std::string_view long_name) {
  for (const ExtendedMatch& m : row.matches) {
    if (m.ext == nullptr || !extension_matches(m.ext, ext)) continue;
    if (*m.long_end == 0 || ends_with_nocase(long_name, m.long_end)) return true;
  }
  return false;
}

}  // namespace

std::string ReaderCall::directory() const {
  std::string d = search_spec;
  if (d.size() >= 3 && d.compare(d.size() - 3, 3, "*.*") == 0) d.resize(d.size() - 3);
  return d;
}

std::string_view extract_pattern(int row) {
  return row >= 0 && row < static_cast<int>(kExtractTable.size()) ? kExtractTable[row].pattern : "";
}

std::string_view extended_row_name(int row) {
  return row >= 0 && row < kExtendedRows ? kExtendedTable[row].name : "";
}

bool extended_row_has_comments(int row) {
  return row >= 0 && row < kExtendedRows && kExtendedTable[row].comments;
}

int extract_row_for(const Context& ctx, std::string_view file_name, const ExtractOptions& opts,
                    std::string_view long_name) {
  std::string_view ext = extension_of(file_name);
  if (opts.extended) {
    for (int row = 0; row < kExtendedRows; ++row) {
      if (opts.rows[row] != 0 && extended_matches(kExtendedTable[row], ext, long_name))
        return kExtractRows + row;
    }
  }
  for (size_t row = 0; row < kExtractTable.size(); ++row) {
    if (ctx.set.extract[row] != 0 && extension_matches(kExtractTable[row].pattern, ext))
      return static_cast<int>(row);
  }
  return -1;
}

ExtractOptions extract_options(const Context& ctx) {
  ExtractOptions o;
  o.extended = ctx.prog.extended;
  if (!o.extended) return o;
  const ExtendedSettings& x = ctx.set.extended;
  o.long_names = keeps_long_names(ctx);
  for (int row = 0; row < kExtendedRows; ++row)
    o.rows[row] = x.reads(kExtendedTable[row].setting) ? 1 : 0;
  o.read_bound = x.read_bound;
  return o;
}

void extract_contents(Context& ctx, const std::string& search_spec, const std::string& file_name,
                      const platform::FindData* found, const ExtractOptions* given,
                      std::string_view long_name) {
  const ExtractOptions opts = given != nullptr ? *given : extract_options(ctx);
  if (long_name.empty() && found != nullptr) long_name = found->long_name;
  int row = extract_row_for(ctx, file_name, opts, long_name);
  if (row < 0 || ctx.cat.file_count == 0) return;
  if (row >= kExtractRows) {
    const ExtendedRow& x = kExtendedTable[row - kExtractRows];
    ReaderCall call{
        ctx,   search_spec, file_name, opts.rows[row - kExtractRows], ctx.cat.file_count - 1,
        found, &opts,       x.name};
    x.reader(call);
    return;
  }
  ReaderCall call{ctx,   search_spec, file_name, ctx.set.extract[row], ctx.cat.file_count - 1,
                  found, &opts,       {}};
  kExtractTable[row].reader(call);
}

std::string member_long_name(const ReaderCall& call, std::string_view stored, bool lossy) {
  if (call.opts == nullptr || !call.opts->extended || !call.opts->long_names) return {};
  if (lossy || stored.find_first_of("/\\") != std::string_view::npos) return std::string(stored);
  const size_t dot = stored.find('.');
  const std::string_view stem = stored.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : stored.substr(dot + 1);
  // Letter case alone is no long name: the 8.3 name keeps every letter.
  if (stem.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos)
    return std::string(stored);
  return {};
}

int confirm_extract(Context& ctx, const std::string& file_name) {
  if (!ctx.set.ask_extract) return 0;
  scr_end_line(ctx.con);  // a question of its own, not glued to "Indexing..."
  scr_say(ctx.con, ctx.con.scr.dos_prompts, {"Extract file/comment info from ", file_name, "? "});
  return ask_yes_no(ctx.con, 1) == 0 ? 1 : 0;
}

int attach_comment(Context& ctx, std::string_view text, int index) {
  std::string t = clean_comment(ctx, text);
  if (!t.empty()) ctx.cat.files[index].comment = std::move(t);
  return 0;
}

int open_for_reading(ReaderCall& call, platform::DosFile& file) {
  std::string path = call.path();
  platform::Drives& drives = call.ctx.os.drives;
  if (call.found ? file.open_found(drives, *call.found) == 0
                 : file.open(drives, path, platform::OpenMode::kRead) == 0)
    return 0;
  scr_end_line(call.ctx.con);
  scr_say(call.ctx.con, call.ctx.con.scr.dos_prompts, {"Unable to open ", path, "\n"});
  return 1;
}

void report_broken(ReaderCall& call, std::string_view message) {
  scr_end_line(call.ctx.con);
  scr_say(call.ctx.con, call.ctx.con.scr.dos_prompts, {call.directory(), call.file_name, message});
}

int add_member(ReaderCall& call, std::string_view stored_name, bool upper, const FileStamp& stamp,
               std::string_view comment) {
  // With long names on, a path or long name is kept where the member has no
  // comment of its own.
  if (call.opts != nullptr && call.opts->long_names && clean_comment(call.ctx, comment).empty()) {
    const std::string long_name = member_long_name(call, stored_name, false);
    if (!long_name.empty())
      return add_member(call.ctx, call.archive, stored_name, upper, stamp, long_name);
  }
  return add_member(call.ctx, call.archive, stored_name, upper, stamp, comment);
}

bool memory_low(ReaderCall& call) {
  if (call.ctx.os.memory.available() >= 4096) return false;
  scr_message(call.ctx.con, "Almost out of memory, directory partially processed", 0);
  return true;
}

}  // namespace dv
