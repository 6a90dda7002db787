// The file viewer: the label check, the path built from the catalogue
// inside the drive, and the page loop over cleaned text lines.
#include <cctype>
#include <cstdio>
#include <optional>

#include "config/textline.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/catalog_add.h"
#include "find/find.h"
#include "indexing/indexing.h"
#include "platform/files.h"

namespace dv {

namespace {

// Text fills this row down to the last but one, and the bottom row holds the prompt: with 25
// screen rows that is rows 14 to 23, ten lines a page.
constexpr int kFirstRow = 14;
constexpr size_t kLineSize = 80;  // 79 characters and the terminator
constexpr const char* kPrompt = "HOME for top-of-file, F10 to return, any other to continue";
constexpr const char* kEndPrompt = "At end-of-file, HOME for top-of-file or F10 to return";

// `form` must hold exactly one %s and no other conversion. The result is cut to 159 characters, so
// a very long path shows shortened.
std::string printf_text(const char* form, const std::string& arg) {
  char buf[160];
  std::snprintf(buf, sizeof buf, form, arg.c_str());
  return buf;
}

// A path component taken from the catalogue that stays where it is put.
bool safe_component(std::string_view c) {
  if (c.empty() || c == "." || c == "..") return false;
  return c.find_first_of("\\/:") == std::string_view::npos;
}

// Clears the whole row before writing from column 10, since the two prompts differ in length and
// the longer would leave its tail behind.
void bottom_prompt(Console& con, const char* text) {
  scr_goto(con, 0, con.scr.rows - 1);
  scr_clear_eol(con);
  scr_goto(con, 10, con.scr.rows - 1);
  scr_puts(con, text);
}

// Keeps only a reference to the path, so the caller's string must outlive the viewer.
struct Viewer {
  Context& ctx;
  const std::string& path;
  platform::DosFile file;
  bool at_end = false;

  // Serves both the first opening and HOME: a new file object starts at the top again, and
  // `at_end` must be cleared or next_line would give nothing more.
  int open() {
    file = platform::DosFile{};
    at_end = false;
    return file.open(ctx.os.drives, path, platform::OpenMode::kRead, true);
  }

  // The next cleaned line, or nullopt at the end of the file.
  std::optional<std::string> next_line() {
    if (at_end) return std::nullopt;
    std::string line;
    if (!read_text_line(file, line, kLineSize, ctx.set.strip_high_bit != 0)) {
      at_end = true;
      // The read that meets the end may still carry a last line without a line break; that line is
      // shown, and the following call returns nullopt.
      if (line.empty()) return std::nullopt;
    }
    // read_text_line was already given the high-bit setting, hence false here.
    return view_line(std::move(line), false);
  }

  void run() {
    Console& con = ctx.con;
    const int rows = con.scr.rows - 15;
    bool first = true;
    for (;;) {
      scr_clear_rows(con, kFirstRow, con.scr.rows - 2);
      if (first) bottom_prompt(con, kPrompt);
      first = false;
      for (int r = 0; r < rows; ++r) {
        std::optional<std::string> line = next_line();
        if (!line) break;
        scr_goto(con, 0, kFirstRow + r);
        scr_puts(con, *line);
      }
      // Only a read that meets the end sets `at_end`, so a file whose last line just fills a page
      // is followed by an empty page with this prompt.
      if (at_end) bottom_prompt(con, kEndPrompt);
      int key;
      do key = get_key(con);
      while (at_end && key != kKeyHome && key != kKeyF10);
      if (key == kKeyF10) break;
      if (key == kKeyHome) {
        if (open() != platform::kOk) break;
        first = true;
      }
    }
    file.close();
  }
};

}  // namespace

std::string view_line(std::string line, bool strip) {
  // Must come before the CR test: 0x8D becomes 0x0D here and is then removed as a CR.
  if (strip)
    for (char& c : line) c = static_cast<char>(c & 0x7F);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  squeeze_blanks(line);
  return line;
}

std::string view_path(const Context& ctx, std::string_view root, const FileEntry& e) {
  std::string path(root);
  if (const SubdirEntry* sd = linked_subdir(ctx.cat, e); sd && e.dir != 0) {
    std::string_view rest(sd->path);
    if (rest.empty() || rest[0] != '\\') return {};
    rest.remove_prefix(1);
    // With root "A:\", the stored path "\DOCS\OLD" grows to "A:\DOCS\OLD\". A doubled backslash
    // gives an empty part and refuses the path; a single trailing one does no harm.
    while (!rest.empty()) {
      const size_t cut = rest.find('\\');
      const std::string_view part = rest.substr(0, cut);
      if (!safe_component(part)) return {};
      path += part;
      path += '\\';
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
  } else if (e.dir != 0) {
    // The entry claims a directory but none is linked, so no path can be built.
    return {};
  }
  const std::string name = std::string(e.name) + "." + e.ext;
  if (!safe_component(e.name) ||
      std::string_view(e.ext).find_first_of("\\/:.") != std::string_view::npos)
    return {};
  return path + name;
}

void view_file(Context& ctx, int index) {
  Console& con = ctx.con;
  const FileEntry& e = ctx.cat.files[static_cast<size_t>(index)];
  if (e.is_member()) {
    scr_message(con, "Sorry, viewing member of archive members not implemented",
                kMsgLastRow | kMsgNoAlert);
    return;
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(ctx.set.drive1)));
  const std::string root{letter, ':', '\\'};
  if (check_drive(con, root)) return;
  IndexRun run;
  const std::optional<std::string> label = FILEDIRX(ctx, run, root, kSelectVolume, kPassIndex);
  const DiskEntry* disk = linked_disk(ctx.cat, e);
  // A disk for which no label is returned passes unchecked. Otherwise all 11 characters must
  // match, padding included, and an entry linked to no disk is refused.
  if (label && (!disk || *label != std::string_view(disk->name, 11))) {
    scr_message(con, printf_text("Wrong disk, label is %s", *label), kMsgLastRow | kMsgNoWait);
    return;
  }
  std::string path = view_path(ctx, root, e);
  Viewer v{ctx, path, {}, false};
  // The empty test comes first, so a refused path never reaches open().
  if (path.empty() || v.open() != platform::kOk) {
    // What the catalogue names, for the message: never a path that was
    // refused for leaving the drive.
    if (path.empty()) path = root + e.name + "." + e.ext;
    scr_message(con, printf_text("File %s not found", path), kMsgLastRow);
    return;
  }
  v.run();
}

}  // namespace dv
