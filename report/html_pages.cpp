// The pages: the index of disks with the search box, and one page per
// disk with its folder tree (folders open and close without script), each
// folder's files and the members of archives under their archive.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/site_dir.h"
#include "report/html.h"

namespace dv {
namespace {

// A page written in pieces of about a megabyte, so a disk of a million
// files needs no page-sized buffer.
class PageFile {
 public:
  // `buffer` is the text's storage, handed on from page to page.
  PageFile(platform::SiteDir& site, std::string rel, std::string& buffer)
      : text(buffer), site_(site), rel_(std::move(rel)) {
    text.clear();
    text.reserve(kPiece + 4096);
  }
  std::string& text;
  bool put_if_full(std::string& error) { return text.size() < kPiece || put(error); }
  bool put(std::string& error) {
    if (!site_.write_file(rel_, text, started_, error)) return false;
    started_ = true;
    text.clear();
    return true;
  }

 private:
  static constexpr size_t kPiece = 1 << 20;
  platform::SiteDir& site_;
  std::string rel_;
  bool started_ = false;
};

void page_head(std::string& out, const SiteSource& src, std::string_view title,
               std::string_view up) {
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<meta name=\"color-scheme\" content=\"light dark\"><title>";
  out += title;
  out += " - ";
  append_html(out, src.title);
  out += "</title><link rel=\"stylesheet\" href=\"";
  out += up;
  out += "assets/site.css\"><script src=\"";
  out += up;
  out += "assets/site.js\" defer></script></head>\n";
}

// Stores `lit` (a literal) at o.
template <size_t N>
inline char* put_lit(char* o, const char (&lit)[N]) {
  std::memcpy(o, lit, N - 1);
  return o + N - 1;
}

// A file row: its name (NAME.EXT, or NAME, as listings join them), size, date, time, comment and
// category (a picture's dimensions are its category), written through a pointer into room made for
// the longest it can be. Cells and rows end where the next begins (as HTML allows), which keeps a
// page of a million files small.
void append_file_row(std::string& out, const FileEntry& e, size_t index, bool member) {
  const std::string_view name = field_text(e.name), ext = field_text(e.ext);
  const size_t most =
      (name.size() + ext.size() + e.comment.size() + e.category.size()) * kFormMax + 128;
  const size_t at = out.size();
  out.resize(at + most);
  char* o = out.data() + at;
  o = member ? put_lit(o, "<tr class=m id=f") : put_lit(o, "<tr id=f");
  o = put_number(o, index);
  o = put_lit(o, "><td>");
  o = put_html(o, name);
  if (!ext.empty()) {
    *o++ = '.';
    o = put_html(o, ext);
  }
  o = put_lit(o, "<td>");
  o = put_number(o, e.size);
  o = put_lit(o, "<td>");
  if (e.date) o = put_iso_date(o, e.date);
  o = put_lit(o, "<td>");
  if (e.date) o = put_iso_time(o, e.time);
  o = put_lit(o, "<td>");
  o = put_html(o, e.comment);
  o = put_lit(o, "<td>");
  o = put_html(o, e.category);
  o = put_lit(o, "</tr>\n");
  out.resize(static_cast<size_t>(o - out.data()));
}

void append_volume_row(std::string& out, const Catalog& cat, size_t d, const FileEntry* root_id) {
  const DiskEntry& disk = cat.disks[d];
  out += "<tr><td><a href=\"";
  out += disk_page(d);
  out += "\">";
  append_html(out, shown_disk_name(disk));
  out += "</a><td>";
  append_iso_date(out, disk.date_indexed);
  out += "<td>";
  append_number(out, disk.file_count);
  out += "<td>";
  append_number(out, disk.bytes_total);
  out += "<td>";
  append_number(out, disk.bytes_free);
  out += "<td>";
  if (root_id) append_html(out, root_id->comment);
  out += "<td>";
  if (root_id) append_html(out, root_id->category);
  out += "</tr>\n";
}

constexpr std::string_view kFileHead =
    "<table class=\"files\"><thead><tr><th>Name</th><th>Size</th><th>Date</th><th>Time</th>"
    "<th>Comment</th><th>Category</th></tr></thead><tbody>\n";

// What one disk holds, gathered in one pass over the file table.
struct DiskParts {
  std::vector<uint32_t> dirs;  // its subdirectory entries, in table order
  std::vector<uint32_t>
      files;  // its entries that are neither members nor .ID entries, in table order
  const FileEntry* root_id = nullptr;
  size_t entries = 0;  // all its entries shown anywhere
};

struct Gathered {
  std::vector<DiskParts> disks;
  std::vector<const FileEntry*> dir_id;        // per subdirectory: its .ID entry
  std::vector<std::vector<uint32_t>> members;  // per file: its members (only archives have any)
};

// A member whose archive link names nothing valid is shown where its
// archive would be: in the root folder.
Gathered gather(const Catalog& cat) {
  Gathered g;
  g.disks.resize(cat.disk_count);
  g.dir_id.assign(cat.subdir_count, nullptr);
  g.members.resize(cat.file_count);
  for (size_t s = 1; s < static_cast<size_t>(cat.subdir_count); ++s)
    if (cat.subdirs[s].disk < static_cast<uint32_t>(cat.disk_count))
      g.disks[cat.subdirs[s].disk].dirs.push_back(static_cast<uint32_t>(s));
  for (size_t i = 0; i < static_cast<size_t>(cat.file_count); ++i) {
    const FileEntry& e = cat.files[i];
    if (!linked_disk(cat, e)) continue;
    DiskParts& parts = g.disks[e.disk_index()];
    ++parts.entries;
    if (e.is_id()) {
      if (e.dir == 0 && !parts.root_id)
        parts.root_id = &e;
      else if (e.dir != 0 && e.dir < static_cast<uint32_t>(cat.subdir_count) && !g.dir_id[e.dir])
        g.dir_id[e.dir] = &e;
      continue;
    }
    if (e.is_member()) {
      if (linked_archive(cat, e)) {
        g.members[e.dir].push_back(static_cast<uint32_t>(i));
        continue;
      }
    }
    parts.files.push_back(static_cast<uint32_t>(i));
  }
  return g;
}

// The folder an entry of disk d is shown in: its subdirectory when that
// belongs to the disk, else the root.
size_t shown_dir(const Catalog& cat, const FileEntry& e, size_t d) {
  if (e.is_member()) return 0;
  return e.dir < static_cast<uint32_t>(cat.subdir_count) && cat.subdirs[e.dir].disk == d ? e.dir : 0;
}

class DiskPage {
 public:
  DiskPage(const SiteSource& src, const Gathered& g, size_t d, PageFile& page)
      : src_(src), cat_(src.cat), g_(g), d_(d), page_(page), out_(page.text) {}

  bool write(std::string& error) {
    const DiskEntry& disk = cat_.disks[d_];
    const DiskParts& parts = g_.disks[d_];
    std::string name;
    append_html(name, shown_disk_name(disk));
    page_head(out_, src_, name, "../");
    out_ +=
        "<body class=\"disk\"><header><nav><a href=\"../index.html\">All disks</a></nav>"
        "<form class=\"find\" action=\"../index.html\" method=\"get\"><input type=\"search\" "
        "name=\"q\" "
        "placeholder=\"Search *.ZIP or words\" aria-label=\"Search\"></form></header>\n<main><h1>";
    out_ += name;
    out_ += "</h1>\n<dl class=\"vol\"><dt>Indexed</dt><dd>";
    append_iso_date(out_, disk.date_indexed);
    out_ += "</dd><dt>Files</dt><dd>";
    append_number(out_, disk.file_count);
    out_ += "</dd><dt>Folders</dt><dd>";
    append_number(out_, disk.subdir_count);
    out_ += "</dd><dt>Space</dt><dd>";
    append_number(out_, disk.bytes_total);
    out_ += "</dd><dt>Free</dt><dd>";
    append_number(out_, disk.bytes_free);
    out_ += "</dd>";
    if (parts.root_id) texts_dl(*parts.root_id);
    out_ += "</dl>\n";

    // The tree: a folder's parent is the folder whose path is its own up
    // to the last backslash; one whose parent is not catalogued hangs
    // under the root.
    std::unordered_map<std::string_view, uint32_t> by_path;
    for (uint32_t s : parts.dirs) by_path.emplace(cat_.subdirs[s].path, s);
    children_.clear();
    std::vector<uint32_t> top;
    for (uint32_t s : parts.dirs) {
      const std::string_view path = cat_.subdirs[s].path;
      const size_t cut = path.rfind('\\');
      auto parent = cut == std::string_view::npos || cut == 0 ? by_path.end()
                                                              : by_path.find(path.substr(0, cut));
      if (parent == by_path.end() || parent->second == s)
        top.push_back(s);
      else
        children_[parent->second].push_back(s);
    }
    files_.clear();
    for (uint32_t i : parts.files) files_[static_cast<uint32_t>(shown_dir(cat_, cat_.files[i], d_))].push_back(i);

    out_ += "<details open id=\"d0\" class=\"dir\"><summary><span class=\"p\">\\</span>";
    count_note(0);
    out_ += "</summary>\n";
    if (!folder_files(0, error)) return false;
    // Depth first, with a stack of the folders left to close.
    struct Open {
      std::vector<uint32_t>* list;
      size_t next;
    };
    std::vector<Open> stack{{&top, 0}};
    while (!stack.empty()) {
      Open& o = stack.back();
      if (o.next == o.list->size()) {
        out_ += "</details>\n";
        stack.pop_back();
        continue;
      }
      const uint32_t s = (*o.list)[o.next++];
      open_folder(s);
      if (!folder_files(s, error)) return false;
      auto kids = children_.find(s);
      stack.push_back({kids == children_.end() ? &none_ : &kids->second, 0});
    }
    out_ += "</main></body></html>\n";
    return page_.put(error);
  }

 private:
  void texts_dl(const FileEntry& id) {
    if (!id.comment.empty()) {
      out_ += "<dt>Comment</dt><dd class=\"c\">";
      append_html(out_, id.comment);
      out_ += "</dd>";
    }
    if (!id.category.empty()) {
      out_ += "<dt>Category</dt><dd class=\"k\">";
      append_html(out_, id.category);
      out_ += "</dd>";
    }
  }

  void count_note(uint32_t s) {
    auto f = files_.find(s);
    const size_t n = f == files_.end() ? 0 : f->second.size();
    out_ += " <span class=\"n\">";
    append_number(out_, n);
    out_ += n == 1 ? " file</span>" : " files</span>";
  }

  void open_folder(uint32_t s) {
    const std::string_view path = cat_.subdirs[s].path;
    const size_t cut = path.rfind('\\');
    out_ += "<details id=\"d";
    append_number(out_, s);
    out_ += "\" class=\"dir\"><summary><span class=\"p\">";
    append_html(out_, cut == std::string_view::npos ? path : path.substr(cut + 1));
    out_ += "</span>";
    count_note(s);
    if (const FileEntry* id = g_.dir_id[s]) {
      if (!id->comment.empty()) {
        out_ += " <span class=\"c\">";
        append_html(out_, id->comment);
        out_ += "</span>";
      }
      if (!id->category.empty()) {
        out_ += " <span class=\"k\">";
        append_html(out_, id->category);
        out_ += "</span>";
      }
    }
    out_ += "</summary>\n";
  }

  bool folder_files(uint32_t s, std::string& error) {
    auto f = files_.find(s);
    if (f == files_.end()) return true;
    out_ += kFileHead;
    for (uint32_t i : f->second) {
      file_row(i, false);
      for (uint32_t m : g_.members[i]) file_row(m, true);
      if (!page_.put_if_full(error)) return false;
    }
    out_ += "</tbody></table>\n";
    return true;
  }

  void file_row(uint32_t i, bool member) { append_file_row(out_, cat_.files[i], i, member); }

  const SiteSource& src_;
  const Catalog& cat_;
  const Gathered& g_;
  size_t d_;
  PageFile& page_;
  std::string& out_;
  std::unordered_map<uint32_t, std::vector<uint32_t>> children_, files_;
  std::vector<uint32_t> none_;
};

}  // namespace

std::string disk_page(size_t disk) { return "disks/" + std::to_string(disk + 1) + ".html"; }

std::string write_site_pages(const SiteSource& src, platform::SiteDir& site) {
  const Catalog& cat = src.cat;
  std::string error;
  if (!site.make_folder("assets", error) || !site.make_folder("disks", error) ||
      !site.write_file("assets/site.js", site_script(), false, error) ||
      !site.write_file("assets/site.css", site_style(), false, error))
    return error;
  const Gathered g = gather(cat);

  // The index: disks in name order (equal names in catalogue order).
  std::vector<uint32_t> order(cat.disk_count);
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return std::string_view(cat.disks[a].name, 11) < std::string_view(cat.disks[b].name, 11);
  });
  std::string buffer;
  PageFile index(site, "index.html", buffer);
  std::string& out = index.text;
  page_head(out, src, "Disks", "");
  out += "<body class=\"index\"><header><h1>";
  append_html(out, src.title);
  out +=
      "</h1><form class=\"find\" action=\"index.html\" method=\"get\" role=\"search\">"
      "<input id=\"q\" type=\"search\" name=\"q\" autocomplete=\"off\" placeholder=\"Search *.ZIP, "
      "READ?? or words\" "
      "aria-label=\"Search the catalogue\"></form></header>\n<main>"
      "<section id=\"results\" hidden><p id=\"status\" role=\"status\"></p><ol id=\"found\"></ol>"
      "<button id=\"more\" type=\"button\" hidden>More results</button></section>\n<section "
      "id=\"volumes\"><h2>";
  append_number(out, cat.disk_count);
  out += cat.disk_count == 1 ? " disk" : " disks";
  out +=
      "</h2><table "
      "class=\"vols\"><thead><tr><th>Volume</th><th>Indexed</th><th>Files</th><th>Space</th>"
      "<th>Free</th><th>Comment</th><th>Category</th></tr></thead><tbody>\n";
  for (uint32_t d : order) append_volume_row(out, cat, d, g.disks[d].root_id);
  out += "</tbody></table></section></main></body></html>\n";
  if (!index.put(error)) return error;

  size_t done = 0;
  for (size_t d = 0; d < static_cast<size_t>(cat.disk_count); ++d) {
    PageFile page(site, disk_page(d), buffer);
    DiskPage writer(src, g, d, page);
    if (!writer.write(error)) return error;
    done += g.disks[d].entries;
    if (src.progress) src.progress(done, cat.file_count);
  }
  return "";
}

std::string write_html_site(const SiteSource& src, platform::SiteDir& site) {
  if (std::string error = write_site_pages(src, site); !error.empty()) return error;
  return write_search_index(src, site);
}

std::string publish_html_site(const Catalog& cat, std::string_view title, const std::string& target,
                              const std::function<void(std::string_view)>& note, size_t chunk) {
  // Below this many entries a run takes too little time to report on.
  constexpr size_t kProgressFrom = 10000;
  platform::SiteDir site(target, std::string(kSiteMarker));
  std::string error;
  if (!site.open(error)) return error;
  SiteSource src{cat, std::string(title), nullptr, std::max<size_t>(chunk, 1)};
  size_t tenth = 0;
  if (static_cast<size_t>(cat.file_count) >= kProgressFrom && note)
    src.progress = [&](size_t done, size_t total) {
      const size_t now = total ? done * 10 / total : 10;
      if (now == tenth) return;
      tenth = now;
      note("writing pages: " + std::to_string(done) + " of " + std::to_string(total) + " entries");
    };
  if (error = write_site_pages(src, site); !error.empty()) return error;
  if (src.progress) note("writing the search index");
  if (error = write_search_index(src, site); !error.empty()) return error;
  if (!site.commit(error)) return error;
  if (!error.empty() && note) note(error);
  return "";
}

}  // namespace dv
