// Fuzz target: the first byte chooses a format (its extension), the rest is
// the file indexed under it. No reader may crash, hang or read outside the
// file; members stay behind their archive and comments within their cap.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/catalog_add.h"
#include "extract/extract.h"
#include "tests/support/harness.h"

namespace {

constexpr const char* kNames[] = {"X.ARC", "X.HYP", "X.ARJ", "X.A01", "X.LZH", "X.ZOO",
                                  "X.LBR", "X.GIF", "X.PCX", "X.BMP", "X.TIF", "X.PAK"};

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
  if (size == 0) return 0;
  static Fixture* fx = new Fixture;
  dv::Context& ctx = *fx->h.ctx;
  const std::string name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
  fx->drive->write(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  ctx.cat.file_count = 0;
  ctx.idx.abort = false;
  fx->h.dev.out.clear();
  for (int i = 0; i < 8; ++i) fx->h.dev.input.push_back(13);  // for any message that waits
  dv::add_file(ctx, name, {}, 0, 0);
  try {
    dv::extract_contents(ctx, "A:\\*.*", name);
  } catch (const dv::test::ProgramExit&) {
  }
  if (ctx.cat.files[0].comment.size() > 64 || ctx.cat.files[0].category.size() > 64) std::abort();
  for (int i = 1; i < ctx.cat.file_count; ++i) {
    const dv::FileEntry& m = ctx.cat.files[i];
    if (m.dir != 0 || !m.is_member() || m.comment.size() > 64) std::abort();
  }
  fx->h.dev.input.clear();
  return 0;
}
