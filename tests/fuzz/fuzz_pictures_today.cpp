// Fuzz target: PNG, JPEG and WebP headers in the extended edition. The first
// byte chooses the format (its extension), the rest is the file. No reader
// may crash, hang or read outside the file; the category stays short.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/catalog_add.h"
#include "extract/extract.h"
#include "tests/fuzz/extended_file.h"

namespace {

using dv::fuzz::Kind;
constexpr Kind kKinds[] = {{"X.PNG", ""}, {"X.JPG", ""}, {"X.WEB", "x.webp"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static auto* fx = new dv::fuzz::ExtendedFixture(16);
  dv::Context& ctx = *fx->h.ctx;
  const Kind& kind = fx->take(kKinds, data, size);
  dv::add_file(ctx, kind.name, {}, 0, 0);
  dv::extract_contents(ctx, "A:\\*.*", kind.name, nullptr, &fx->opts, kind.long_name);
  if (ctx.cat.file_count != 1 || ctx.cat.files[0].category.size() > 64) std::abort();
  return 0;
}
