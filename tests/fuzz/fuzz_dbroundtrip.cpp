// Fuzz target for the database writer: the input is read as a database,
// the catalogue written back, and that file read again. The second
// catalogue equals the first field for field, and writing it again gives
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/database.h"
#include "core/dbformat.h"
#include "platform/dos.h"
#include "platform/files.h"
#include "tests/support/harness.h"

namespace {

// One program context with its own temporary drive A. The two runs share no state, so the second
// catalogue can come only from the bytes the first one wrote. `h` must stay declared before
// `drive`, whose initializer calls into it.
struct Run {
  Run() : drive(h.mount_temp('A')) {
    h.ctx->set.limit_files = 300;
    h.ctx->set.limit_subdirs = 60;
    h.ctx->set.limit_disks = 20;
    // Both runs get the same limits, so the tables that held the first catalogue are as large when
    // it is read back.
    if (dv::apply_size_limits(*h.ctx, 5) != 0) std::abort();
  }
  // Loads A:\<name>; every wait for a key gets one.
  void load(const char* name) {
    // Keys left from an earlier load are dropped, so each load starts with exactly 32 Enters.
    h.dev.input.clear();
    for (int i = 0; i < 32; ++i) h.dev.keys({13});
    h.ctx->prog.db_file_name = std::string("A:\\") + name;
    h.ctx->prog.db_name_given = true;
    try {
      // The status is ignored: a damaged file may still leave entries, and whatever the catalogue
      // then holds is what gets written.
      dv::getdvx(*h.ctx, 0);
    } catch (const dv::test::ProgramExit&) {
    }
  }
  std::string write(const char* name) {
    dv::platform::DosFile f;
    if (f.open(h.os.drives, std::string("A:\\") + name, dv::platform::OpenMode::kWrite) !=
        dv::platform::kOk)
      std::abort();
    // The file is closed before it is read back, so the returned bytes are the finished file.
    if (dv::db_write_catalog(f, h.ctx->cat) != 0 || f.close() != dv::platform::kOk) std::abort();
    return drive.read(name);
  }
  dv::test::Harness h;
  dv::test::TempDir& drive;
};

void expect_same(const dv::Catalog& a, const dv::Catalog& b) {
  // Equal counts come first, since the loops below index both catalogues by the counts of `a`.
  if (a.disk_count != b.disk_count || a.subdir_count != b.subdir_count ||
      a.file_count != b.file_count)
    std::abort();
  for (int i = 0; i < a.disk_count; ++i) {
    const dv::DiskEntry &x = a.disks[i], &y = b.disks[i];
    // All 11 bytes count here, even past a NUL, while the file names below are compared only up to
    // theirs.
    if (std::memcmp(x.name, y.name, 11) != 0 || x.bytes_total != y.bytes_total ||
        x.bytes_free != y.bytes_free || x.file_count != y.file_count ||
        x.subdir_count != y.subdir_count || x.date_indexed != y.date_indexed ||
        x.bootable != y.bootable)
      std::abort();
  }
  for (int i = 0; i < a.subdir_count; ++i)
    if (a.subdirs[i].disk != b.subdirs[i].disk || a.subdirs[i].path != b.subdirs[i].path)
      std::abort();
  for (int i = 0; i < a.file_count; ++i) {
    const dv::FileEntry &x = a.files[i], &y = b.files[i];
    if (std::strcmp(x.name, y.name) != 0 || std::strcmp(x.ext, y.ext) != 0 || x.date != y.date ||
        x.time != y.time || x.size != y.size || x.disk != y.disk || x.member != y.member ||
        x.dir != y.dir || x.comment != y.comment || x.category != y.category)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run first;
  first.drive.write("IN.DIR", std::string(reinterpret_cast<const char*>(data), size));
  first.load("IN.DIR");
  if (first.h.ctx->cat.disk_count == 0) return 0;
  // The reference is this first output, not the input, which may be damaged and need not be
  // reproduced.
  const std::string bytes = first.write("OUT.DIR");

  Run second;
  second.drive.write("OUT.DIR", bytes);
  second.load("OUT.DIR");
  expect_same(first.h.ctx->cat, second.h.ctx->cat);
  // Comparing bytes also catches differences in written data that expect_same does not look at.
  if (second.write("AGAIN.DIR") != bytes) std::abort();
  return 0;
}
