// The extraction table: the 16 rows of extension pattern, reader and setting,
// tried in order; the first row whose setting is not 0 and whose pattern
// matches reads the file. Also the steps every reader shares.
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
    char e = i < ext.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(ext[i]))) : 0;
    if (p == '?') continue;
    if (p != e) return false;
  }
  return true;
}

std::string_view extension_of(std::string_view name) {
  size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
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

int extract_row_for(const Context& ctx, std::string_view file_name) {
  std::string_view ext = extension_of(file_name);
  for (size_t row = 0; row < kExtractTable.size(); ++row) {
    if (ctx.set.extract[row] != 0 && extension_matches(kExtractTable[row].pattern, ext))
      return static_cast<int>(row);
  }
  return -1;
}

void extract_contents(Context& ctx, const std::string& search_spec, const std::string& file_name,
                      const platform::FindData* found) {
  int row = extract_row_for(ctx, file_name);
  if (row < 0 || ctx.cat.file_count == 0) return;
  ReaderCall call{ctx, search_spec, file_name, ctx.set.extract[row], ctx.cat.file_count - 1, found};
  kExtractTable[row].reader(call);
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
  if (call.found ? file.open_found(drives, *call.found) == 0 : file.open(drives, path, platform::OpenMode::kRead) == 0)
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
  return add_member(call.ctx, call.archive, stored_name, upper, stamp, comment);
}

bool memory_low(ReaderCall& call) {
  if (call.ctx.os.memory.available() >= 4096) return false;
  scr_message(call.ctx.con, "Almost out of memory, directory partially processed", 0);
  return true;
}

}  // namespace dv
