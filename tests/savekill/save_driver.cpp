// The database save of the program, run in a loop so that a test can kill
// it at any moment: a large catalogue saved again and again under
// C:\DIRVAULT.DIR with .BAK files, alternating between two versions.
//   save_driver DIR refs   writes the two versions as C:\A.REF and C:\B.REF
//   save_driver DIR loop   saves them in turn until killed
#include <cstdio>
#include <cstring>
#include <string>

#include "core/database.h"
#include "tests/support/harness.h"

namespace {

constexpr int kFiles = 20000;

void fill(dv::Context& ctx) {
  dv::test::make_tables(ctx, kFiles, 10, 2);
  dv::Catalog& cat = ctx.cat;
  std::memcpy(cat.disks[0].name, "KILLTEST   ", 12);
  cat.disks[0].file_count = kFiles;
  cat.disk_count = 1;
  cat.file_count = kFiles;
  for (int i = 0; i < kFiles; ++i) {
    dv::FileEntry& e = cat.files[i];
    std::snprintf(e.name, sizeof e.name, "F%07d", i);
    std::memcpy(e.ext, "DAT", 4);
    e.size = static_cast<uint32_t>(i) * 17;
  }
}

// Version 0 or 1: every comment differs, so a file of mixed or cut
// versions is never equal to either.
void version(dv::Context& ctx, int v) {
  const std::string mark(48, v ? 'b' : 'a');
  for (int i = 0; i < kFiles; ++i) ctx.cat.files[i].comment = mark + std::to_string(i);
  ctx.cat.unsaved = true;
}

int save(dv::test::Harness& h, const char* name) {
  h.ctx->prog.db_file_name = name;
  h.dev.out.clear();
  h.dev.keys({13});
  return dv::save_database(*h.ctx);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  dv::test::Harness h;
  if (!h.os.drives.mount('C', argv[1])) return 2;
  dv::Context& ctx = *h.ctx;
  fill(ctx);
  if (std::string(argv[2]) == "refs") {
    ctx.set.make_bak = 0;
    for (int v = 0; v < 2; ++v) {
      version(ctx, v);
      if (save(h, v ? "C:\\B.REF" : "C:\\A.REF") != 0) return 1;
    }
    return 0;
  }
  ctx.set.make_bak = 1;
  for (int i = 1;; ++i) {
    version(ctx, i % 2);
    if (save(h, "C:\\DIRVAULT.DIR") != 0) return 1;
  }
}
