// Fuzz target: arbitrary bytes read as a printer definition file. Reading
// must never crash or hang, and what it keeps fits its fields' limits.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "report/printer_def.h"
#include "tests/support/harness.h"

namespace {

// Members are initialised in declaration order, so h is complete before the constructor mounts the
// temporary directory on it and keeps its address. With the two swapped, mount_temp would run on a
// harness not yet constructed.
struct Fixture {
  Fixture() : drive(&h.mount_temp('A')) {}
  dv::test::Harness h;
  dv::test::TempDir* drive;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* fx = new Fixture;
  fx->drive->write("P.DEF", std::string(reinterpret_cast<const char*>(data), size));
  // Each input gets a new context, so a field that one definition file set cannot still be there
  // when the next file leaves it out. The harness and its drive stay, which saves making a
  // directory on each run.
  fx->h.ctx = std::make_unique<dv::Context>(fx->h.os);
  dv::Context& ctx = *fx->h.ctx;
  ctx.con.scr.method = dv::kMethodVga;
  dv::load_printer_def(ctx, "A:\\P.DEF");
  const dv::PrinterDef& d = ctx.printer;
  for (const std::string* s : {&d.multi_init, &d.label_init, &d.cover_init, &d.deinit})
    if (s->size() > 50) std::abort();
  for (const std::string* s : {&d.cover_advance, &d.box_side, &d.box_top, &d.box_upper_left,
                               &d.box_upper_right, &d.box_lower_left, &d.box_lower_right})
    if (s->size() > 70) std::abort();
  for (int v : {d.label_margin, d.label_columns, d.label_width, d.label_separation, d.label_length,
                d.label_printable, d.cover_margin, d.cover_width, d.cover_length})
    if (v < 0 || v > 255) std::abort();
  if (d.printer_name.size() > 254 || d.label_id.size() > 254) std::abort();
  return 0;
}
