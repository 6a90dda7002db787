// Fuzz target: libarchive's input through our adapter over the file layer,
// as the extended edition's archive rows read it. The first byte chooses the
// row (its extension), the rest is the file. Nothing may crash or hang;
// members stay behind their archive with their comments within the cap, and
// a stream that expands without end stops at the read bound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/catalog_add.h"
#include "extract/extract.h"
#include "tests/fuzz/extended_file.h"
#include "tests/support/harness.h"

namespace {

using dv::fuzz::Kind;
constexpr Kind kKinds[] = {{"X.TAR", ""},
                           {"X.TGZ", ""},
                           {"X~1.BZ2", "x.tar.bz2"},
                           {"X.TXZ", ""},
                           {"X~1.ZST", "x.tar.zst"},
                           {"X.7Z", ""},
                           {"X.RAR", ""},
                           {"X.CAB", ""},
                           {"X.CPI", "x.cpio"},
                           {"X.XAR", ""},
                           {"X.ISO", ""}};

struct Fixture : dv::fuzz::ExtendedFixture {
  Fixture() : ExtendedFixture(512) {
    opts.long_names = true;
    opts.read_bound = 4 << 20;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Fixture* fx = new Fixture;
  dv::Context& ctx = *fx->h.ctx;
  const Kind& kind = fx->take(kKinds, data, size);
  ctx.idx.abort = false;
  for (int i = 0; i < 8; ++i) fx->h.dev.input.push_back(13);  // for any message that waits
  dv::add_file(ctx, kind.name, {}, 0, 0);
  try {
    dv::extract_contents(ctx, "A:\\*.*", kind.name, nullptr, &fx->opts, kind.long_name);
  } catch (const dv::test::ProgramExit&) {
  }
  for (int i = 1; i < ctx.cat.file_count; ++i) {
    const dv::FileEntry& m = ctx.cat.files[i];
    if (m.dir != 0 || !m.is_member() || m.comment.size() > 64) std::abort();
  }
  fx->h.dev.input.clear();
  return 0;
}
