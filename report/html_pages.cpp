// The pages: the index of disks with the search box, and one page per
// disk with its folder tree (folders open and close without script), each
// folder's files and the members of archives under their archive.
#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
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
  // The next file, once the text so far is put.
  bool next(std::string rel, std::string& error) {
    if (!text.empty() && !put(error)) return false;
    rel_ = std::move(rel);
    started_ = false;
    return true;
  }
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

// A file row: its name (NAME.EXT, or NAME, as listings join them), size, date, time, comment and
// category (a picture's dimensions are its category), written through a pointer into room made for
// the longest it can be. Cells and rows end where the next begins (as HTML allows), which keeps a
// page of a million files small.
void append_file_row(std::string& out, Scratch& scratch, const FileEntry& e, size_t index,
                     bool member) {
  const std::string_view name = field_text(e.name), ext = field_text(e.ext);
  const size_t most =
      (name.size() + ext.size() + e.comment.size() + e.category.size()) * kFormMax + 128;
  char* o = scratch.room(most);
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
  scratch.append_to(out, o);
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
  return e.dir < static_cast<uint32_t>(cat.subdir_count) && cat.subdirs[e.dir].disk == d ? e.dir
                                                                                         : 0;
}

// A disk's folder tree (a folder's parent is the folder whose path is its
// own up to the last backslash; one whose parent is not catalogued hangs
// under the root) and the files each folder shows, in table order.
struct DiskTree {
  std::vector<uint32_t> top;
  std::unordered_map<uint32_t, std::vector<uint32_t>> children, files;

  const std::vector<uint32_t>& files_of(uint32_t s) const { return find(files, s); }
  const std::vector<uint32_t>& children_of(uint32_t s) const { return find(children, s); }

 private:
  static const std::vector<uint32_t>& find(
      const std::unordered_map<uint32_t, std::vector<uint32_t>>& m, uint32_t s) {
    static const std::vector<uint32_t> none;
    auto f = m.find(s);
    return f == m.end() ? none : f->second;
  }
};

DiskTree disk_tree(const Catalog& cat, const Gathered& g, size_t d) {
  DiskTree t;
  const DiskParts& parts = g.disks[d];
  std::unordered_map<std::string_view, uint32_t> by_path;
  for (uint32_t s : parts.dirs) by_path.emplace(cat.subdirs[s].path, s);
  for (uint32_t s : parts.dirs) {
    const std::string_view path = cat.subdirs[s].path;
    const size_t cut = path.rfind('\\');
    auto parent = cut == std::string_view::npos || cut == 0 ? by_path.end()
                                                            : by_path.find(path.substr(0, cut));
    if (parent == by_path.end() || parent->second == s)
      t.top.push_back(s);
    else
      t.children[parent->second].push_back(s);
  }
  for (uint32_t i : parts.files)
    t.files[static_cast<uint32_t>(shown_dir(cat, cat.files[i], d))].push_back(i);
  return t;
}

// The folders depth first, the root first: open(s) as a folder begins
// (false stops the walk), close() as one ends (the root's last).
template <typename Open, typename Close>
bool walk(const DiskTree& t, Open open, Close close) {
  if (!open(uint32_t{0})) return false;
  struct Level {
    const std::vector<uint32_t>* list;
    size_t next;
  };
  std::vector<Level> stack{{&t.top, 0}};
  while (!stack.empty()) {
    Level& l = stack.back();
    if (l.next == l.list->size()) {
      close();
      stack.pop_back();
      continue;
    }
    const uint32_t s = (*l.list)[l.next++];
    if (!open(s)) return false;
    stack.push_back({&t.children_of(s), 0});
  }
  return true;
}

// The rows a file takes: its own and its members'.
size_t rows_of(const Gathered& g, uint32_t i) { return 1 + g.members[i].size(); }

// The listing pages of a disk of more rows than `rows`: its folders'
// files in the order of the tree, at most `rows` rows a page; a folder
// starts a new page when it does not fit whole in the current one, and an
// archive stays with its members. Returns the pages used.
uint32_t plan_disk(const Gathered& g, const DiskTree& t, size_t rows, std::vector<uint32_t>& part) {
  uint32_t page = 1;
  size_t used = 0;
  walk(
      t,
      [&](uint32_t s) {
        const std::vector<uint32_t>& files = t.files_of(s);
        size_t n = 0;
        for (uint32_t i : files) n += rows_of(g, i);
        if (used > 0 && used + n > rows) ++page, used = 0;
        for (uint32_t i : files) {
          const size_t r = rows_of(g, i);
          if (used > 0 && used + r > rows) ++page, used = 0;
          part[i] = page;
          for (uint32_t m : g.members[i]) part[m] = page;
          used += r;
        }
        return true;
      },
      [] {});
  return page;
}

class DiskPage {
 public:
  DiskPage(const SiteSource& src, const Gathered& g, size_t d, PageFile& page)
      : src_(src),
        cat_(src.cat),
        g_(g),
        d_(d),
        parts_(d < src.disk_parts.size() ? src.disk_parts[d] : 0),
        page_(page),
        out_(page.text),
        tree_(disk_tree(cat_, g_, d)) {}

  bool write(std::string& error) {
    const DiskEntry& disk = cat_.disks[d_];
    const DiskParts& parts = g_.disks[d_];
    append_html(name_, shown_disk_name(disk));
    page_head(out_, src_, name_, "../");
    header();
    out_ += "<main><h1>";
    out_ += name_;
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
    const bool walked = walk(
        tree_,
        [&](uint32_t s) {
          open_folder(s);
          return parts_ > 0 || folder_files(s, error);
        },
        [&] { out_ += "</details>\n"; });
    if (!walked) return false;
    out_ += "</main></body></html>\n";
    if (!page_.put(error)) return false;
    return parts_ == 0 || write_parts(error);
  }

 private:
  void header() {
    out_ +=
        "<body class=\"disk\"><header><nav><a href=\"../index.html\">All disks</a></nav>"
        "<form class=\"find\" action=\"../index.html\" method=\"get\"><input type=\"search\" "
        "name=\"q\" "
        "placeholder=\"Search *.ZIP or words\" aria-label=\"Search\"></form></header>\n";
  }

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

  // The folder's count of files; on a disk whose listings have pages of
  // their own, a link to where its listing begins.
  void count_note(uint32_t s) {
    const std::vector<uint32_t>& files = tree_.files_of(s);
    const size_t n = files.size();
    if (parts_ > 0 && n > 0) {
      out_ += " <a class=\"n\" href=\"";
      part_link(src_.part[files.front()]);
      out_ += "#d";
      append_number(out_, s);
      out_ += "\">";
    } else {
      out_ += " <span class=\"n\">";
    }
    append_number(out_, n);
    out_ += n == 1 ? " file" : " files";
    out_ += parts_ > 0 && n > 0 ? "</a>" : "</span>";
  }

  // A listing page's address beside the disk's page.
  void part_link(uint32_t p) {
    append_number(out_, d_ + 1);
    out_ += '-';
    append_number(out_, p);
    out_ += ".html";
  }

  void open_folder(uint32_t s) {
    if (s == 0) {
      out_ += "<details open id=\"d0\" class=\"dir\"><summary><span class=\"p\">\\</span>";
      count_note(0);
      out_ += "</summary>\n";
      return;
    }
    const std::string_view path = cat_.subdirs[s].path;
    const size_t cut = path.rfind('\\');
    out_ += "<details id=\"d";
    append_number(out_, s);
    out_ += "\" class=\"dir\"><summary><span class=\"p\">";
    append_html(out_, cut == std::string_view::npos ? path : path.substr(cut + 1));
    out_ += "</span>";
    count_note(s);
    folder_texts(s);
    out_ += "</summary>\n";
  }

  void folder_texts(uint32_t s) {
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
  }

  bool folder_files(uint32_t s, std::string& error) {
    const std::vector<uint32_t>& files = tree_.files_of(s);
    if (files.empty()) return true;
    out_ += kFileHead;
    for (uint32_t i : files) {
      if (!rows(i, error)) return false;
    }
    out_ += "</tbody></table>\n";
    return true;
  }

  bool rows(uint32_t i, std::string& error) {
    file_row(i, false);
    for (uint32_t m : g_.members[i]) file_row(m, true);
    return page_.put_if_full(error);
  }

  // The listing pages: each folder's files under its path, a folder that
  // goes on to the next page named again there.
  bool write_parts(std::string& error) {
    uint32_t at = 0;  // the page being written
    bool table = false;
    const bool walked = walk(
        tree_,
        [&](uint32_t s) {
          const std::vector<uint32_t>& files = tree_.files_of(s);
          bool first = true;
          for (uint32_t i : files) {
            const uint32_t p = src_.part[i];
            if (p != at) {
              if (table) out_ += "</tbody></table>\n";
              table = false;
              if ((at && !end_part(at, error)) || !begin_part(p, error)) return false;
              at = p;
            }
            if (!table) {
              folder_heading(s, first);
              out_ += kFileHead;
              table = true;
            }
            first = false;
            if (!rows(i, error)) return false;
          }
          if (table) out_ += "</tbody></table>\n";
          table = false;
          return true;
        },
        [] {});
    return walked && (at == 0 || end_part(at, error));
  }

  bool begin_part(uint32_t p, std::string& error) {
    if (!page_.next(disk_page(d_, p), error)) return false;
    std::string title = name_ + ", files " + std::to_string(p) + " of " + std::to_string(parts_);
    page_head(out_, src_, title, "../");
    header();
    out_ += "<main><h1><a href=\"";
    append_number(out_, d_ + 1);
    out_ += ".html\">";
    out_ += name_;
    out_ += "</a></h1>\n<nav class=\"parts\">Files, page ";
    append_number(out_, p);
    out_ += " of ";
    append_number(out_, parts_);
    if (p > 1) {
      out_ += " <a rel=\"prev\" href=\"";
      part_link(p - 1);
      out_ += "\">Previous</a>";
    }
    if (p < parts_) {
      out_ += " <a rel=\"next\" href=\"";
      part_link(p + 1);
      out_ += "\">Next</a>";
    }
    out_ += "</nav>\n";
    return true;
  }

  bool end_part(uint32_t, std::string& error) {
    out_ += "</main></body></html>\n";
    return page_.put(error);
  }

  void folder_heading(uint32_t s, bool first) {
    if (first) {
      out_ += "<h2 id=\"d";
      append_number(out_, s);
      out_ += "\" class=\"p\">";
    } else {
      out_ += "<h2 class=\"p\">";
    }
    if (s == 0)
      out_ += '\\';
    else
      append_html(out_, cat_.subdirs[s].path);
    if (!first) out_ += " (continued)";
    out_ += "</h2>";
    if (first) folder_texts(s);
    out_ += '\n';
  }

  void file_row(uint32_t i, bool member) {
    append_file_row(out_, scratch_, cat_.files[i], i, member);
  }

  const SiteSource& src_;
  const Catalog& cat_;
  const Gathered& g_;
  size_t d_;
  uint32_t parts_;  // the disk's listing pages (0: it lists its files itself)
  PageFile& page_;
  std::string& out_;
  Scratch scratch_;
  DiskTree tree_;
  std::string name_;
};

}  // namespace

std::string disk_page(size_t disk, uint32_t part) {
  std::string page = "disks/" + std::to_string(disk + 1);
  if (part) page += "-" + std::to_string(part);
  return page + ".html";
}

void plan_pages(SiteSource& src) {
  const Catalog& cat = src.cat;
  src.part.clear();
  src.disk_parts.assign(cat.disk_count, 0);
  // The rows of each disk first: most disks keep their listings.
  std::vector<size_t> rows(cat.disk_count);
  for (size_t i = 0; i < static_cast<size_t>(cat.file_count); ++i)
    if (linked_disk(cat, cat.files[i]) && !cat.files[i].is_id()) ++rows[cat.files[i].disk_index()];
  const size_t bound = std::max<size_t>(src.page_rows, 1);
  if (std::none_of(rows.begin(), rows.end(), [&](size_t n) { return n > bound; })) return;
  const Gathered g = gather(cat);
  src.part.assign(cat.file_count, 0);
  for (size_t d = 0; d < static_cast<size_t>(cat.disk_count); ++d)
    if (rows[d] > bound) src.disk_parts[d] = plan_disk(g, disk_tree(cat, g, d), bound, src.part);
}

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

std::string write_html_site(SiteSource& src, platform::SiteDir& site) {
  plan_pages(src);
  if (std::string error = write_site_pages(src, site); !error.empty()) return error;
  return write_search_index(src, site);
}

std::string publish_html_site(const Catalog& cat, std::string_view title, const std::string& target,
                              const std::function<void(std::string_view)>& note, size_t chunk,
                              size_t page_rows) {
  // Below this many entries a run takes too little time to report on.
  constexpr size_t kProgressFrom = 10000;
  platform::SiteDir site(target, std::string(kSiteMarker));
  std::string error;
  if (!site.open(error)) return error;
  SiteSource src{cat, std::string(title), nullptr, std::max<size_t>(chunk, 1), page_rows, {}, {}};
  plan_pages(src);
  size_t tenth = 0;
  if (static_cast<size_t>(cat.file_count) >= kProgressFrom && note)
    src.progress = [&](size_t done, size_t total) {
      const size_t now = total ? done * 10 / total : 10;
      if (now == tenth) return;
      tenth = now;
      note("writing pages: " + std::to_string(done) + " of " + std::to_string(total) + " entries");
    };
  // The search index does not depend on the pages: it is written beside
  // them by a second thread (joined before the site can go away).
  std::string index_error;
  const auto write_index = [&] {
    try {
      index_error = write_search_index(src, site);
    } catch (const std::bad_alloc&) {
      index_error = "not enough memory for the search index";
    }
  };
  {
    std::jthread index;
    try {
      index = std::jthread(write_index);
    } catch (const std::system_error&) {
      write_index();  // no second thread to be had: one after the other
    }
    error = write_site_pages(src, site);
    if (error.empty() && src.progress) note("writing the search index");
  }
  if (error.empty()) error = index_error;
  if (!error.empty()) return error;
  if (!site.commit(error)) return error;
  if (!error.empty() && note) note(error);
  return "";
}

}  // namespace dv
