// Fuzz target for the database reader: the input is loaded as a database
// file on a mounted drive, then merged into itself, and the catalogue must
// keep the index rules that later lookups rely on. A read that keeps only
// some entries must give those of the whole read, or give up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/dbformat.h"
#include "tests/support/harness.h"

namespace {

// Small tables, so that the size checks and the full-table paths are reached.
void make_tables(dv::Context& ctx, const dv::LoadFilter& keep = {}) {
  ctx.set.limit_files = 300;
  ctx.set.limit_subdirs = 60;
  ctx.set.limit_disks = 20;
  if (dv::apply_size_limits(ctx, 5, keep) != 0) std::abort();
}

// Loads the file once; every wait for a key gets one, and should the keys
// still run out the program end is caught (-1).
int load(dv::test::Harness& h, bool merge, const dv::LoadFilter& keep = {}) {
  h.dev.input.clear();
  if (merge) h.dev.keys({'Y'});
  for (int i = 0; i < 32; ++i) h.dev.keys({13});
  h.ctx->prog.db_file_name = "A:\\FUZZ.DIR";
  h.ctx->prog.db_name_given = true;
  try {
    return dv::getdvx(*h.ctx, 0, keep);
  } catch (const dv::test::ProgramExit&) {
    return -1;
  }
}

// Damaged indices are kept as read, so the rules checked are the ones every
// later use relies on: the counts fit the tables, the links resolve inside
// them (or to nothing), and texts keep their limits.
void check(const dv::Catalog& c) {
  if (c.disk_count > c.max_disks || c.file_count > c.max_files || c.subdir_count > c.max_subdirs ||
      c.subdir_count == 0)
    std::abort();
  for (int i = 0; i < c.file_count; ++i) {
    const dv::FileEntry& e = c.files[i];
    if (const dv::DiskEntry* d = dv::linked_disk(c, e); d && d->name[11] != 0) std::abort();
    if (const dv::SubdirEntry* s = dv::linked_subdir(c, e); s && s->path.size() > 254) std::abort();
    if (e.comment.size() > 64 || e.category.size() > 254) std::abort();
  }
}

struct Link {
  uint32_t disk;
  bool member;
  uint32_t dir;
};

std::vector<Link> links(const dv::Catalog& c) {
  std::vector<Link> v;
  for (int i = 0; i < c.file_count; ++i)
    v.push_back({c.files[i].disk, c.files[i].is_member(), c.files[i].dir});
  return v;
}

// What was loaded is written back and read again unchanged.
void check_round_trip(dv::test::Harness& h, dv::test::TempDir& drive) {
  const std::vector<Link> before = links(h.ctx->cat);
  dv::platform::DosFile out;
  if (out.open_host((drive.path() / "FUZZ.DIR").string(), dv::platform::OpenMode::kWrite) != 0 ||
      dv::db_write_catalog(out, h.ctx->cat) != 0 || out.close() != 0)
    std::abort();
  load(h, false);
  const std::vector<Link> after = links(h.ctx->cat);
  if (after.size() != before.size()) std::abort();
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i].disk != before[i].disk || after[i].member != before[i].member ||
        after[i].dir != before[i].dir)
      std::abort();
}

// Removing the first disk renumbers the others' indices downwards only.
void check_removal(dv::test::Harness& h) {
  dv::Catalog& c = h.ctx->cat;
  std::vector<Link> kept;
  for (int i = 0; i < c.file_count; ++i)
    if (c.files[i].disk_index() != 0)
      kept.push_back({c.files[i].disk, c.files[i].is_member(), c.files[i].dir});
  if (dv::remove_disk(*h.ctx, std::string_view(c.disks[0].name, 11), "deleted", 0) != 0)
    std::abort();
  if (c.file_count != kept.size()) std::abort();
  for (size_t i = 0; i < kept.size(); ++i) {
    const dv::FileEntry& e = c.files[i];
    if (e.disk + 1 != kept[i].disk || e.is_member() != kept[i].member || e.dir > kept[i].dir)
      std::abort();
  }
  check(c);
}

// The entries a read that keeps some wants: an odd first byte of the name.
bool wanted(const dv::FileEntry& e) { return (e.name[0] & 1) != 0; }

// The same file read keeping only the wanted entries (and the archives of
// wanted members): unless it gives up, the wanted ones are the whole
// read's, in order, fields and texts alike.
void check_some(const std::string& bytes, int whole_status, const dv::Catalog& whole) {
  dv::test::Harness h;
  h.mount_temp('A').write("FUZZ.DIR", bytes);
  const dv::LoadFilter keep = [](const dv::FileEntry& e, int) { return wanted(e); };
  make_tables(*h.ctx, keep);
  const int status = load(h, false, keep);
  if (status == 2) return;
  if (status != whole_status) std::abort();
  if (status != 0) return;
  const dv::Catalog& some = h.ctx->cat;
  int k = 0;
  for (int i = 0; i < whole.file_count; ++i) {
    const dv::FileEntry& w = whole.files[i];
    if (!wanted(w)) continue;
    while (k < some.file_count && !wanted(some.files[k])) ++k;
    if (k >= some.file_count) std::abort();
    const dv::FileEntry& e = some.files[k++];
    if (std::memcmp(e.name, w.name, sizeof e.name) != 0 ||
        std::memcmp(e.ext, w.ext, sizeof e.ext) != 0 || e.size != w.size || e.date != w.date ||
        e.time != w.time || e.disk != w.disk || e.member != w.member || e.comment != w.comment ||
        e.category != w.category)
      std::abort();
  }
  while (k < some.file_count)
    if (wanted(some.files[k++])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dv::test::Harness h;
  dv::test::TempDir& drive = h.mount_temp('A');
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  drive.write("FUZZ.DIR", bytes);
  make_tables(*h.ctx);
  const int status = load(h, false);
  check(h.ctx->cat);
  check_some(bytes, status, h.ctx->cat);
  if (h.ctx->cat.disk_count > 0) {
    check_round_trip(h, drive);
    check(h.ctx->cat);
    load(h, true);
    check(h.ctx->cat);
    if (h.ctx->cat.disk_count > 0) check_removal(h);
  }
  return 0;
}
