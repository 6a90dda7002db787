// dvxsplit: divides a database into two.
#include "tools/dvxsplit/dvxsplit.h"
#include "tools/tool.h"

int main(int argc, char** argv) { return dv::tool_main(argc, argv, dv::dvxsplit_run); }
