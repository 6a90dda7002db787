// The database save of the program, run in a loop so that a test can kill
// it at any moment: a large catalogue saved again and again under
// C:\DIRVAULT.DIR with .BAK files, alternating between two versions.
// Or one save on a slow disk, beside another program saving in the same
// directory at the same time.
//   save_driver DIR refs   writes the two versions as C:\A.REF and C:\B.REF,
//                          and two configurations as C:\A.CRF and C:\B.CRF
//   save_driver DIR loop   saves them in turn until killed
//   save_driver DIR save|config NAME VERSION DELAY_US
//                          saves version 0 or 1 of the catalogue (with .BAK
//                          files) or of the configuration as C:\NAME, each
//                          hand-over to the disk DELAY_US late: exit 0 when
//                          saved, 3 when refused because another program
//                          holds the file, 1 otherwise
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "config/config_file.h"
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

// Configurations that differ in one setting.
void config_version(dv::Context& ctx, int v) { ctx.set.make_bak = v; }

// One save of version `v` under `name`, slowed down; the exit status.
int save_once(dv::test::Harness& h, const std::string& mode, const std::string& name, int v,
              long delay_us) {
  dv::Context& ctx = *h.ctx;
  const std::string dos = "C:\\" + name;
  h.os.files.set_write_delay_us(delay_us);
  h.dev.out.clear();
  h.dev.keys({13, 13, 13});
  int rc;
  if (mode == "save") {
    version(ctx, v);
    ctx.set.make_bak = 1;
    ctx.prog.db_file_name = dos;
    rc = dv::save_database(ctx);
  } else {
    config_version(ctx, v);
    ctx.prog.cnf_file_name = dos;
    rc = dv::save_config(ctx);
  }
  if (rc == 0) return 0;
  return h.dev.out.find("in use by another program") != std::string::npos ? 3 : 1;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 6) return 2;
  dv::test::Harness h;
  if (!h.os.drives.mount('C', argv[1])) return 2;
  dv::Context& ctx = *h.ctx;
  fill(ctx);
  if (argc == 6) return save_once(h, argv[2], argv[3], std::atoi(argv[4]), std::atol(argv[5]));
  if (std::string(argv[2]) == "refs") {
    ctx.set.make_bak = 0;
    for (int v = 0; v < 2; ++v) {
      version(ctx, v);
      if (save(h, v ? "C:\\B.REF" : "C:\\A.REF") != 0) return 1;
    }
    for (int v = 0; v < 2; ++v) {
      config_version(ctx, v);
      std::ofstream(std::string(argv[1]) + (v ? "/B.CRF" : "/A.CRF"), std::ios::binary)
          << dv::config_file_bytes(ctx);
    }
    return 0;
  }
  ctx.set.make_bak = 1;
  for (int i = 1;; ++i) {
    version(ctx, i % 2);
    if (save(h, "C:\\DIRVAULT.DIR") != 0) return 1;
  }
}
