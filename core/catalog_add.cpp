// The guarded operations that add entries to the catalogue's tables.
#include "core/catalog_add.h"

#include <algorithm>
#include <cctype>

#include "core/context.h"
#include "platform/cp437.h"
#include "platform/dirsearch.h"

namespace dv {
namespace {

constexpr size_t kCommentCap = 1023;

// The work slot of the file table, cleared; nullptr (after the alert) when
// the table has none.
FileEntry* file_slot(Context& ctx) {
  if (check_file_room(ctx) != 0) return nullptr;
  FileEntry& e = ctx.cat.files[ctx.cat.file_count];
  e = FileEntry{};
  return &e;
}

void copy_name_part(char* dst, std::string_view src, size_t max, bool upper) {
  size_t n = std::min(src.size(), max);
  for (size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(src[i]);
    if (c < 0x20 || c == 0x7F) c = '_';
    dst[i] = static_cast<char>(upper ? std::toupper(c) : c);
  }
  dst[n] = 0;
}

bool is_control(uint8_t c) { return c < 32 || c == 127 || (c >= 176 && c <= 223) || c == 255; }

// Commits the entry built in the work slot; a refused one is cleared so
// that its strings do not linger past the table's end.
int commit_built(Context& ctx, FileEntry& e) {
  if (commit_file(ctx) == 0) return 0;
  e = FileEntry{};
  return 1;
}

}  // namespace

int check_file_room(Context& ctx) {
  // commit_file on a table without a work slot gives the alert and the
  // abort flag and keeps the count.
  Catalog& cat = ctx.cat;
  if (cat.file_count < cat.max_files) return grown(ctx, reserve_files(cat, cat.file_count + 1));
  commit_file(ctx);
  return 1;
}

int check_subdir_room(Context& ctx) {
  Catalog& cat = ctx.cat;
  if (cat.subdir_count < cat.max_subdirs)
    return grown(ctx, reserve_subdirs(cat, cat.subdir_count + 1));
  commit_subdir(ctx);
  return 1;
}

void split_name(FileEntry& e, std::string_view name, bool upper) {
  size_t dot = name.find('.');
  copy_name_part(e.name, name.substr(0, dot), 8, upper);
  copy_name_part(e.ext, dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1),
                 3, upper);
}

void squeeze_blanks(std::string& text) {
  // The states and actions of the cleaning machine, indexed by class:
  // 0 control, 1 printable, 2 blank.
  enum Action { kCopy, kBlank, kDrop };
  struct Step {
    Action action;
    int next;
  };
  static constexpr Step kMachine[4][3] = {
      {{kBlank, 1}, {kCopy, 0}, {kBlank, 1}},
      {{kBlank, 3}, {kCopy, 0}, {kBlank, 3}},
      {{kDrop, 2}, {kCopy, 0}, {kDrop, 2}},
      {{kDrop, 3}, {kCopy, 0}, {kDrop, 3}},
  };
  std::string out;
  out.reserve(text.size());
  int state = 3;
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    int cls = c == ' ' ? 2 : is_control(c) ? 0 : 1;
    const Step& s = kMachine[state][cls];
    if (s.action == kCopy)
      out += ch;
    else if (s.action == kBlank)
      out += ' ';
    state = s.next;
  }
  text = std::move(out);
}

std::string short_name_of(const Catalog& cat, const FileEntry& e) {
  if (e.is_id()) {
    const SubdirEntry* s = e.dir != 0 ? linked_subdir(cat, e) : nullptr;
    if (!s) return {};
    const size_t sep = s->path.find_last_of('\\');
    return sep == std::string::npos ? s->path : s->path.substr(sep + 1);
  }
  std::string name(e.name, field_length(e.name));
  if (field_length(e.ext)) name += "." + std::string(e.ext, field_length(e.ext));
  return name;
}

bool is_long_name_comment(const Catalog& cat, const FileEntry& e, std::string_view comment) {
  const std::string name = short_name_of(cat, e);
  return !name.empty() && !comment.empty() &&
         platform::short_name_made_from(platform::cp437_to_utf8(comment), name);
}

std::string clean_comment(const Context& ctx, std::string_view text) {
  std::string t(text.substr(0, std::min(text.size(), kCommentCap)));
  // A stored comment ends at its first NUL, as a C string would.
  if (auto nul = t.find('\0'); nul != std::string::npos) t.resize(nul);
  squeeze_blanks(t);
  if (t.size() > static_cast<size_t>(ctx.set.max_comment_len))
    t.resize(static_cast<size_t>(ctx.set.max_comment_len));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

int add_file(Context& ctx, std::string_view name, const FileStamp& stamp, uint32_t disk,
             uint32_t dir, std::string_view category) {
  FileEntry* e = file_slot(ctx);
  if (!e) return 1;
  split_name(*e, name, false);
  e->date = stamp.date;
  e->time = stamp.time;
  e->size = stamp.size;
  e->disk = disk & 0x7FFFFFFFu;
  e->dir = dir;
  e->category = category;
  return commit_built(ctx, *e);
}

int add_member(Context& ctx, int archive, std::string_view stored_name, bool upper,
               const FileStamp& stamp, std::string_view comment) {
  // The archive is an entry already committed, and not itself a member.
  if (archive < 0 || archive >= ctx.cat.file_count || ctx.cat.files[archive].is_member()) return 1;
  FileEntry* e = file_slot(ctx);
  if (!e) return 1;
  size_t slash = stored_name.find_last_of("/\\");
  split_name(*e, slash == std::string_view::npos ? stored_name : stored_name.substr(slash + 1),
             upper);
  e->date = stamp.date;
  e->time = stamp.time;
  e->size = stamp.size;
  e->disk = ctx.cat.files[archive].disk;
  e->member = 1;
  e->dir = static_cast<uint32_t>(archive);
  if (!comment.empty()) e->comment = clean_comment(ctx, comment);
  return commit_built(ctx, *e);
}

int add_subdir(Context& ctx, std::string_view path, uint32_t disk) {
  if (check_subdir_room(ctx) != 0) return 1;
  SubdirEntry& s = ctx.cat.subdirs[ctx.cat.subdir_count];
  s.path = path;
  s.disk = disk;
  if (commit_subdir(ctx) == 0) return 0;
  s = SubdirEntry{};
  return 1;
}

int add_id_entry(Context& ctx, uint32_t disk, uint32_t dir, uint16_t date, uint16_t time,
                 std::string_view category) {
  FileEntry* e = file_slot(ctx);
  if (!e) return 1;
  e->ext[0] = 'I';
  e->ext[1] = 'D';
  e->date = date;
  e->time = time;
  e->disk = disk & 0x7FFFFFFFu;
  e->dir = dir;
  e->category = category;
  return commit_built(ctx, *e);
}

}  // namespace dv
