// Fuzz target: arbitrary bytes loaded as a configuration file in a fresh
// program context. Loading must never crash or hang, and whatever it stores
// stays within what the settings can hold.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "config/config_file.h"
#include "config/config_items.h"
#include "tests/support/harness.h"

namespace {

struct Fixture {
  Fixture() : drive(&h.mount_temp('A')) {}
  dv::test::Harness h;
  dv::test::TempDir* drive;
};

void check(dv::Context& ctx) {
  for (const dv::ConfigItem& item : dv::config_items()) {
    if (!item.ref) continue;
    dv::ValueRef ref = item.ref(ctx);
    if (const std::string* t = ref.as_text()) {
      size_t max = item.kind == dv::ConfigKind::kStartPath ? 64 : item.max;
      if (t->size() > max) std::abort();
    } else if (item.kind == dv::ConfigKind::kChoice) {
      int v = dv::setting_get(ref);
      if (v < 0 || v > item.max) std::abort();
    } else if (item.kind == dv::ConfigKind::kNumber && item.max &&
               static_cast<uint16_t>(dv::setting_get(ref)) > item.max) {
      std::abort();
    }
  }
  for (const dv::FileSpec& s : ctx.set.exception_list)
    if (s.name.size() > 8 || s.ext.size() > 3 || (s.name.empty() && s.ext.empty())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* fx = new Fixture;
  dv::test::Harness& h = fx->h;
  fx->drive->write("DV.CNF", std::string(reinterpret_cast<const char*>(data), size));
  h.ctx = std::make_unique<dv::Context>(h.os);
  dv::Context& ctx = *h.ctx;
  ctx.os.process.exit_hook = [](int status) { throw dv::test::ProgramExit{status}; };
  ctx.prog.cnf_file_name = "A:\\DV.CNF";
  dv::set_config_defaults(ctx);
  h.dev.out.clear();
  h.dev.input.clear();
  // Enough keys for any message that waits.
  for (int i = 0; i < 8; ++i) h.dev.input.push_back(' ');
  try {
    dv::getconf(ctx, 1);
  } catch (const dv::test::ProgramExit&) {
  }
  check(ctx);
  return 0;
}
