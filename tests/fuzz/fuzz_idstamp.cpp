// Fuzz target for idstamp's input reader: the bytes are stamped as a
// database; whatever they hold, the program ends with its message and
// leaves no temporary file.
#include "tests/fuzz/tool_run.h"
#include "tools/idstamp/idstamp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dv::test::ToolRun t(data, size);
  t.h.dev.keys({13});  // the output name
  t.answer();
  t.run(dv::idstamp_run, {"*", "IN.DIR"});
  return 0;
}
