// Fuzz target: PNG, JPEG and WebP headers in the extended edition. The first
// byte chooses the format (its extension), the rest is the file. No reader
// may crash, hang or read outside the file; the category stays short.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/catalog_add.h"
#include "extract/extract.h"
#include "tests/support/harness.h"

namespace {

struct Kind {
  const char* name;
  const char* long_name;
};
constexpr Kind kKinds[] = {{"X.PNG", ""}, {"X.JPG", ""}, {"X.WEB", "x.webp"}};

struct Fixture {
  Fixture() : drive(&h.mount_temp('A')) {
    dv::test::make_tables(*h.ctx, 16, 4, 2);
    opts.extended = true;
  }
  dv::test::Harness h;
  dv::test::TempDir* drive;
  dv::ExtractOptions opts;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Fixture* fx = new Fixture;
  dv::Context& ctx = *fx->h.ctx;
  const Kind& kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  fx->drive->write(kind.name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  ctx.cat.file_count = 0;
  fx->h.dev.out.clear();
  dv::add_file(ctx, kind.name, {}, 0, 0);
  dv::extract_contents(ctx, "A:\\*.*", kind.name, nullptr, &fx->opts, kind.long_name);
  if (ctx.cat.file_count != 1 || ctx.cat.files[0].category.size() > 64) std::abort();
  return 0;
}
