// The volume listing: asks the order and the comments question (full
// mode), sorts a disk index array, and prints one line per disk to the
// destination, paging like the file listings.
#include "report/volumes.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/list_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/listing.h"
#include "report/listing_common.h"
#include "select/select.h"

namespace dv {

namespace {

constexpr int kUnsorted = 4;
// Sixteen entries because the month takes four bits of the date; the impossible values 0, 13, 14
// and 15 show as "ill".
constexpr const char* kMonths[16] = {"ill", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                     "Aug", "Sep", "Oct", "Nov", "Dec", "ill", "ill", "ill"};
constexpr int kStyleMonthName = 3;
constexpr const char* kColumns =
    "  Volume     bytes free   bytes total   files   subdirs   indexed   bootable";

void say(Context& ctx, std::string_view text) { scr_say(ctx.con, ctx.con.scr.dos_prompts, {text}); }

// The three numbers of a packed date in the configured order.
void date_numbers(int style, uint16_t d, int out[3]) {
  // Packed as MS-DOS does, with years from 1980 in the top seven bits: 22639 = 44 * 512 + 3 * 32 +
  // 15 gives day 15, month 3 and year (44 + 80) % 100 = 24.
  const int day = d & 31, month = (d >> 5) & 15, year = ((d >> 9) + 80) % 100;
  if (style == 1 || style == 3)
    out[0] = day, out[1] = month, out[2] = year;
  else if (style == 2)
    out[0] = year, out[1] = month, out[2] = day;
  else
    out[0] = month, out[1] = day, out[2] = year;
}

// 0 to 3 or 4 (unsorted); -1 after Escape.
int ask_order(Context& ctx) {
  Console& con = ctx.con;
  say(ctx,
      "\nAvailable sorting options:\n   \f0\t - volume name\n   \f1\t - free space\n"
      "   \f2\t - date indexed\n   \f3\t - number in label\n   \fU\t - unsorted\n");
  for (;;) {
    say(ctx, "Enter sort option 0,1,2,3,U or ");
    say(ctx, "ESC");
    say(ctx, ": ");
    const int key = get_key_answer(con, 0xFF);
    if (key == kKeyEscape) return -1;
    if (key >= '0' && key <= '3') return key - '0';
    if (key == 'U') return kUnsorted;
    scr_message(con, "Invalid sort option", kMsgNoWait);
  }
}

// One run over `order`, whose entries are indexes into cat.disks. The references point at
// vollist's variables, which must outlive it, and `order` must stay declared before page_starts,
// which takes its size from it.
struct VolumeListing {
  Context& ctx;
  OutputTarget& out;
  int mode;
  std::vector<uint32_t>& order;
  const std::vector<int>& id_of;  // root .ID entry of each disk, or -1
  std::string title;
  int page = 0;
  // Lines used on the current page, header included; equal to header_lines while the page holds no
  // entry.
  int lines = 0;
  int header_lines = 0;
  // Also tells vollist whether any duplicate was found, as that mode prints its header only with
  // the first listed entry.
  bool header_done = false;
  // The entries that begin a page, for the pager's way back.
  std::vector<bool> page_starts = std::vector<bool>(order.size(), false);

  void page_header(bool first) {
    ++page;
    header_done = true;
    // start_page is still given the line count of the page being left; both counters then take the
    // value it returns for the new page.
    lines = header_lines =
        start_page(ctx, out, first, lines, header_text(ctx, title, page, out.line_width), kColumns);
  }

  bool pager(int& i, bool at_end) {
    int index = i;
    if (screen_pager(ctx.con, index, page, at_end, page_starts)) return false;
    // Whatever index comes back is held within the list. The size itself is allowed and means the
    // end, which run handles at the top of its loop.
    i = std::clamp(index, 0, static_cast<int>(order.size()));
    page_header(false);
    return true;
  }

  bool listed(int i) const {
    if (mode != kVolumesDuplicates) return true;
    const Catalog& cat = ctx.cat;
    // Only the neighbours in `order` are compared, over all 11 name bytes: of A, B, B, C the
    // middle two are listed.
    auto name = [&](int k) {
      return std::string_view(cat.disks[order[static_cast<size_t>(k)]].name, 11);
    };
    const int n = static_cast<int>(order.size());
    return (i > 0 && name(i - 1) == name(i)) || (i + 1 < n && name(i + 1) == name(i));
  }

  // Returns how many lines the text takes, which run needs for paging before the entry is printed.
  int entry_text(int d, std::string& text) {
    const DiskEntry& disk = ctx.cat.disks[static_cast<size_t>(d)];
    // There are two ways to have no texts: an empty id_of means none were asked for, -1 that this
    // disk has none.
    const int id = id_of.empty() ? -1 : id_of[static_cast<size_t>(d)];
    const FileEntry* e = id >= 0 ? &ctx.cat.files[static_cast<size_t>(id)] : nullptr;
    if (out.exporting) {
      text = export_volume(ctx.set, out, disk);
      if (!id_of.empty()) {
        const bool comment_first = ctx.set.comments_first != 0;
        const std::string_view comment = e ? std::string_view(e->comment) : "";
        const std::string_view category = e ? std::string_view(e->category) : "";
        // A missing text is the separator alone, quoted or not.
        for (const std::string_view t :
             {comment_first ? comment : category, comment_first ? category : comment}) {
          if (t.empty())
            text += out.separator;
          else
            export_text(out, t, text);
        }
      }
      return 1;
    }
    text = volume_line(ctx.set, disk);
    if (!e) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return 1;
    }
    return 1 + append_texts(ctx, out.line_width, text, e->comment, e->category);
  }

  // False when the listing was ended early.
  bool run() {
    const int n = static_cast<int>(order.size());
    if (n > 0) page_starts[0] = true;
    if (mode != kVolumesDuplicates) {
      page_header(true);
      if (output_failed(ctx, out)) return false;
    }
    std::string text;
    // The end of the list is met inside the loop, because the pager can lead back from there to an
    // earlier page.
    for (int i = 0;;) {
      if (i >= n) {
        if (out.screen) {
          if (header_done && pager(i, true)) continue;
        } else if (out.headers && ctx.set.form_feeds && !ctx.set.page_pause) {
          out_char(ctx, out, '\f');
        }
        // Leaving the pager after the last entry still counts as a complete listing.
        return true;
      }
      if (abort_confirmed(ctx, out)) return false;
      if (!listed(i)) {
        ++i;
        continue;
      }
      if (!header_done) page_header(true);
      const int count = entry_text(order[static_cast<size_t>(i)], text);
      // With 60 lines a page, 59 used and 2 needed, 61 > 60 starts a new page. The second test
      // lets an entry taller than a page print below a fresh header; without it the screen path
      // would call the pager for the same entry again and again.
      if (lines + count > out.lines_per_page && lines > header_lines) {
        page_starts[static_cast<size_t>(i)] = true;
        if (out.screen) {
          if (!pager(i, false)) return false;
          // The pager may have changed `i`, so the text and its line count are made anew.
          continue;
        }
        page_header(false);
      }
      lines += count;
      if (!put_entry(ctx, out, text)) return false;
      ++i;
    }
  }
};

}  // namespace

std::string volume_line(const Settings& set, const DiskEntry& d) {
  char buf[160];
  int n[3];
  date_numbers(set.date_style, d.date_indexed, n);
  // Exactly 11 bytes are copied, so that %s finds a terminator even when the field has none.
  const std::string name(d.name, 11);
  // The month name is one character wider than a number and one blank fewer follows it, so in both
  // forms 18 characters stand between the subdirectory count and the bootable flag.
  if (set.date_style == kStyleMonthName)
    std::snprintf(buf, sizeof buf, "%11s%11lu%13lu%9d%9d%6d-%.3s-%2d     %c", name.c_str(),
                  static_cast<unsigned long>(d.bytes_free),
                  static_cast<unsigned long>(d.bytes_total), d.file_count, d.subdir_count, n[0],
                  kMonths[n[1] & 15], n[2], d.bootable);
  else
    std::snprintf(buf, sizeof buf, "%11s%11lu%13lu%9d%9d%6d/%2d/%2d      %c", name.c_str(),
                  static_cast<unsigned long>(d.bytes_free),
                  static_cast<unsigned long>(d.bytes_total), d.file_count, d.subdir_count, n[0],
                  n[1], n[2], d.bootable);
  return buf;
}

std::string export_volume(const Settings& set, const OutputTarget& out, const DiskEntry& d) {
  char buf[200];
  int n[3];
  date_numbers(set.date_style, d.date_indexed, n);
  const char s = out.separator;
  std::snprintf(buf, sizeof buf, "\"%s\"%c%lu%c%lu%c%d%c%d%c%d%c%d%c%d%c%c",
                std::string(d.name, 11).c_str(), s, static_cast<unsigned long>(d.bytes_free), s,
                static_cast<unsigned long>(d.bytes_total), s, d.file_count, s, d.subdir_count, s,
                n[0], s, n[1], s, n[2], s, d.bootable);
  return buf;
}

int compare_disks(Context& ctx, uint32_t a, uint32_t b) {
  const DiskEntry& x = ctx.cat.disks[a];
  const DiskEntry& y = ctx.cat.disks[b];
  long c = 0;
  // Equal keys leave c at 0 and fall to the name, which is also the whole comparison for order 0.
  switch (ctx.sel.volume_order) {
    case 1:
      c = x.bytes_free == y.bytes_free ? 0 : x.bytes_free > y.bytes_free ? -1 : 1;
      break;
    case 2:
      // Newest first: 22639 for x and 22640 for y give 1, so y comes earlier.
      c = static_cast<int16_t>(y.date_indexed) - static_cast<int16_t>(x.date_indexed);
      break;
    case 3: {
      const long p = static_cast<int32_t>(disk_number(std::string_view(x.name, 11)));
      const long q = static_cast<int32_t>(disk_number(std::string_view(y.name, 11)));
      c = p < q ? -1 : p > q ? 1 : 0;
      break;
    }
    default:
      break;
  }
  if (c != 0) return c < 0 ? -1 : 1;
  return std::string_view(x.name, 11).compare(std::string_view(y.name, 11));
}

int vollist(Context& ctx, int mode) {
  Console& con = ctx.con;
  Catalog& cat = ctx.cat;
  if (no_disks_guard(ctx)) return 1;
  if (mode == kVolumesFull) {
    const int order = ask_order(ctx);
    if (order < 0) return 1;
    // The choice stays in ctx.sel, where compare_disks reads it.
    ctx.sel.volume_order = order;
  } else if (mode == kVolumesQuick) {
    ctx.sel.volume_order = 0;
  }
  const int n = cat.disk_count;
  if (ctx.os.memory.available() < static_cast<uint64_t>(n) * 2) {
    scr_message(con, "Out of memory in routine vollist");
    return 1;
  }
  if (mode == kVolumesDuplicates) say(ctx, "\nChecking for duplicate volume names");
  std::vector<uint32_t> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
  if (ctx.sel.volume_order != kUnsorted) sort_selection(ctx, order.data(), n, compare_disks);

  // The disk comment map has a table of its own (the disk limit may exceed
  // the file limit); filling it still forgets the previous subset.
  std::vector<int> id_of;
  if (mode == kVolumesFull) {
    say(ctx, "Print volume comments and categories? ");
    const int yes = ask_yes_no(con, 0);
    ctx.prog.previous_subset = false;
    if (yes == 1) {
      id_of.assign(static_cast<size_t>(n), -1);
      // Going backwards lets the lowest entry win: of 5 and 9 on one disk, 9 is stored first and
      // then replaced by 5. Entries without texts are passed over, so they cannot displace one
      // that has some.
      for (int i = cat.file_count - 1; i >= 0; --i) {
        const FileEntry& f = cat.files[static_cast<size_t>(i)];
        if (f.is_id() && !f.is_member() && f.dir == 0 && f.disk_index() < n &&
            (!f.comment.empty() || !f.category.empty()))
          id_of[f.disk_index()] = i;
      }
    }
  }

  OutputTarget out;
  // The destination question and export are for full mode only; the other modes are forced to the
  // screen.
  const int flags =
      mode == kVolumesFull ? kScreenPages | kExportAllowed : kForceScreen | kScreenPages;
  if (open_output(ctx, out, flags)) return 1;
  VolumeListing listing{
      ctx,   out,   mode,
      order, id_of, mode == kVolumesDuplicates ? " Duplicate Volume Listing" : " Volume Listing"};
  const bool done = listing.run();
  // Closing follows an early end too. A fault in writing or in closing makes the result 1, and so
  // does an early end without any fault.
  int failed = out.error ? 1 : 0;
  failed |= close_output(ctx, out);
  if (done && mode == kVolumesDuplicates && !listing.header_done)
    say(ctx, "\nNo duplicated volume names found");
  return done ? failed : 1;
}

}  // namespace dv
