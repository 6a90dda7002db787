// Fuzz target for dvmerge's input reader: the bytes merged after a small
// database and before it.
#include "tests/fuzz/tool_run.h"
#include "tools/dvmerge/dvmerge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int order = 0; order < 2; ++order) {
    dv::test::ToolRun t(data, size);
    t.answer();
    const char* a = order ? "IN.DIR" : "GOOD.DIR";
    const char* b = order ? "GOOD.DIR" : "IN.DIR";
    t.run(dv::dvmerge_run, {"*", a, b, "OUT.DIR", "-", "CAT"});
  }
  return 0;
}
