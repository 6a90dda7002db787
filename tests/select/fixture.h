// Shared set-up of the selection, sort and analysis tests: a context whose
// catalogue is built entry by entry, and the selection as readable names.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/context.h"
#include "platform/dos.h"
#include "select/select.h"
#include "tests/support/harness.h"

namespace dv::test {

using Strings = std::vector<std::string>;

struct SelectTest : ::testing::Test {
  Harness h;
  Context& ctx = *h.ctx;

  SelectTest() { make_tables(ctx, 64, 16, 8); }

  int disk(const std::string& name) {
    DiskEntry& d = ctx.cat.disks[ctx.cat.disk_count];
    set_disk_name(d, name);
    return ctx.cat.disk_count++;
  }
  int subdir(const std::string& path, int d) {
    ctx.cat.subdirs[ctx.cat.subdir_count] = {path, static_cast<uint16_t>(d)};
    return ctx.cat.subdir_count++;
  }
  struct File {
    File(std::string n, std::string e, uint32_t sz = 0, uint16_t d = 0, uint16_t t = 0,
         std::string c = "", std::string cat = "")
        : name(std::move(n)),
          ext(std::move(e)),
          size(sz),
          date(d),
          time(t),
          comment(std::move(c)),
          category(std::move(cat)) {}
    std::string name, ext;
    uint32_t size;
    uint16_t date, time;
    std::string comment, category;
  };
  // Adds a file of disk d in subdirectory dir; returns its index.
  int file(int d, int dir, const File& f) {
    FileEntry& e = ctx.cat.files[ctx.cat.file_count];
    e = {};
    std::strncpy(e.name, f.name.c_str(), 8);
    std::strncpy(e.ext, f.ext.c_str(), 3);
    e.size = f.size;
    e.date = f.date;
    e.time = f.time;
    e.comment = f.comment;
    e.category = f.category;
    e.set_disk(static_cast<uint32_t>(d));
    e.dir = static_cast<uint32_t>(dir);
    return ctx.cat.file_count++;
  }
  // An archive member of the archive at index `archive`.
  int member(int archive, const File& f) {
    const FileEntry& a = ctx.cat.files[archive];
    int i = file(a.disk_index(), archive, f);
    ctx.cat.files[i].member = 1;
    return i;
  }
  int id_entry(int d, int dir, const std::string& comment = "") {
    return file(d, dir, {"", "ID", 0, 0, 0, comment, ""});
  }

  // The selection as "NAME.EXT" (".ID" for .ID entries).
  Strings selected() const {
    Strings v;
    for (int i = 0; i < ctx.cat.selection_count; ++i) {
      const FileEntry& e = ctx.cat.files[ctx.cat.selection[i]];
      v.push_back(std::string(e.name) + "." + e.ext);
    }
    return v;
  }
  // Puts every file in the selection, in table order.
  void select_all() {
    for (int i = 0; i < ctx.cat.file_count; ++i) ctx.cat.selection[i] = static_cast<uint16_t>(i);
    ctx.cat.selection_count = ctx.cat.file_count;
  }
  const std::string& out() const { return h.dev.out; }
  bool shown(std::string_view text) const { return out().find(text) != std::string::npos; }
};

inline uint16_t date(int y, int m, int d) { return platform::pack_dos_date(y, m, d); }
inline uint16_t hm(int h, int m) { return platform::pack_dos_time(h, m, 0); }

}  // namespace dv::test
