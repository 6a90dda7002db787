// dvmerge: joins two databases into one.
#include "tools/dvmerge/dvmerge.h"
#include "tools/tool.h"

int main(int argc, char** argv) { return dv::tool_main(argc, argv, dv::dvmerge_run); }
