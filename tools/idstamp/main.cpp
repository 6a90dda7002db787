// idstamp: adds the .ID entries a database lacks.
#include "tools/idstamp/idstamp.h"
#include "tools/tool.h"

int main(int argc, char** argv) { return dv::tool_main(argc, argv, dv::idstamp_run); }
