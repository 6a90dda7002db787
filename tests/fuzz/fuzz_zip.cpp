// Fuzz target: arbitrary bytes indexed as a ZIP archive. The reader must
// never crash, hang or read outside the file; the catalogue stays consistent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/catalog_add.h"
#include "extract/extract.h"
#include "tests/support/harness.h"

namespace {

struct Fixture {
  Fixture() : drive(&h.mount_temp('A')) {
    dv::test::make_tables(*h.ctx, 512, 4, 2);
    h.ctx->set.extract_comments = 1;
  }
  dv::test::Harness h;
  dv::test::TempDir* drive;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* fx = new Fixture;
  dv::Context& ctx = *fx->h.ctx;
  fx->drive->write("X.ZIP", std::string(reinterpret_cast<const char*>(data), size));
  ctx.cat.file_count = 0;
  ctx.idx.abort = false;
  fx->h.dev.out.clear();
  // Enough keys for any message that waits.
  for (int i = 0; i < 8; ++i) fx->h.dev.input.push_back(13);
  dv::add_file(ctx, "X.ZIP", {}, 0, 0);
  try {
    dv::extract_contents(ctx, "A:\\*.*", "X.ZIP");
  } catch (const dv::test::ProgramExit&) {
  }
  for (int i = 1; i < ctx.cat.file_count; ++i) {
    const dv::FileEntry& m = ctx.cat.files[i];
    if (m.dir != 0 || !m.is_member() || m.comment.size() > 64) std::abort();
  }
  fx->h.dev.input.clear();
  return 0;
}
