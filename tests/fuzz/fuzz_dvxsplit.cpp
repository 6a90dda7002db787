// Fuzz target for dvxsplit's input reader: the bytes split with the first
// disk marked.
#include "tests/fuzz/tool_run.h"
#include "tools/dvxsplit/dvxsplit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dv::test::ToolRun t(data, size);
  t.h.dev.keys({13, 13, 13, ' ', 'W'});
  t.answer();
  t.run(dv::dvxsplit_run, {"*", "IN.DIR"});
  return 0;
}
