// The catalogue as a static site that any browser opens from disk: an
// index page of the disks, a page per disk with its folder tree and every
// file, and a search that runs in the page over an index written beside
// it as script files (pages opened from disk may load scripts, not data).
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog.h"

namespace dv {

namespace platform {
class SiteDir;
}

// The file that marks a folder as a site of ours (only such a folder is
// ever replaced).
inline constexpr std::string_view kSiteMarker = ".dirvault-site";

// Entries per search chunk: a search loads whole chunks, in key order.
inline constexpr size_t kSearchChunk = 4096;
// Each chunk has a set of the hashes of the trigrams in its texts, of
// this many bits; the sets are spread over at most kGramFiles files (bit
// ranges), so that a word loads the few files that hold its trigrams'.
inline constexpr uint32_t kGramBits = 1u << 18;
inline constexpr uint32_t kGramFiles = 256;

// File rows a disk's page holds at most: a disk of more keeps only its
// folder tree there, and its folders' files fill listing pages of their
// own of at most this many rows, linked from the tree.
inline constexpr size_t kPageRows = 10000;

// The whole run: the site is written beside `target` (a host folder) and
// takes its place (an older site of ours is swapped out and removed; any
// other folder is left alone and refused). `note` gets progress lines
// for a large catalogue and a line when the old site could not be wholly
// removed. "" when the site is in place, else why not (nothing changed).
std::string publish_html_site(const Catalog& cat, std::string_view title, const std::string& target,
                              const std::function<void(std::string_view)>& note,
                              size_t chunk = kSearchChunk, size_t page_rows = kPageRows);

struct SiteSource {
  const Catalog& cat;
  std::string title;  // the database's name, shown on every page
  // Called now and then with the entries written so far and in all.
  std::function<void(size_t done, size_t total)> progress;
  size_t chunk = kSearchChunk;  // entries per search chunk
  size_t page_rows = kPageRows;
  // Set by plan_pages: per file, the listing page of its disk that shows
  // it (0, or no entry at all: the disk's own page); per disk, its listing
  // pages (0: none).
  std::vector<uint32_t> part, disk_parts;
};

// Decides which disks' files go on listing pages, and where.
void plan_pages(SiteSource& src);

// The parts of the site, written into the new folder of `site`
// (html_pages.cpp, html_search.cpp); "" or what failed.
std::string write_html_site(SiteSource& src, platform::SiteDir& site);  // plan and both
std::string write_site_pages(const SiteSource& src, platform::SiteDir& site);
std::string write_search_index(const SiteSource& src, platform::SiteDir& site);

// The link of a disk's page from the site's top folder, or of one of its
// listing pages (numbered from 1).
std::string disk_page(size_t disk, uint32_t part = 0);

// The script and the style sheet every page loads (assets/).
std::string_view site_script();
std::string_view site_style();

// --- text helpers shared by the pages and the search index (html_text.cpp)

// Catalogue text (code page 437) as UTF-8, with &, <, >, " and ' written
// as entities.
void append_html(std::string& out, std::string_view cp437);
// The same as the body of a script string literal in double quotes.
void append_js(std::string& out, std::string_view cp437);
void append_number(std::string& out, uint64_t v);
// A packed DOS date as YYYY-MM-DD and a packed time as HH:MM.
void append_iso_date(std::string& out, uint16_t date);
void append_iso_time(std::string& out, uint16_t time);
// The same stored at `o`, which has room for kFormMax bytes a byte of
// text and 8 more; each returns the end.
inline constexpr size_t kFormMax = 6;
char* put_html(char* o, std::string_view cp437);
char* put_js(char* o, std::string_view cp437);
char* put_number(char* o, uint64_t v);       // at most 20 digits
char* put_iso_date(char* o, uint16_t date);  // 10 bytes
char* put_iso_time(char* o, uint16_t time);  // 5 bytes
// Stores `lit` (a literal) at o.
template <size_t N>
inline char* put_lit(char* o, const char (&lit)[N]) {
  std::memcpy(o, lit, N - 1);
  return o + N - 1;
}
// Room for a text of at most a known length, written through a pointer
// and then appended where it belongs: unlike a string made longer for it,
// the room is not cleared for every row.
class Scratch {
 public:
  char* room(size_t most) {
    if (most > size_) {
      size_ = std::max(most, 2 * size_);
      buf_.reset(new char[size_]);
    }
    return buf_.get();
  }
  void append_to(std::string& out, const char* end) const {
    out.append(buf_.get(), static_cast<size_t>(end - buf_.get()));
  }

 private:
  std::unique_ptr<char[]> buf_;
  size_t size_ = 0;
};

// Catalogue text as the code points the page shows, letters a-z folded
// to upper case as the matchers fold them: per byte, and appended.
const std::array<char16_t, 256>& folded_units();
void append_folded(std::u16string& out, std::string_view cp437);
// A disk's name without the blanks that pad it.
std::string_view shown_disk_name(const DiskEntry& d);

}  // namespace dv
