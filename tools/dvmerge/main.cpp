// dvmerge: joins two databases into one.
#include "tools/dvmerge/dvmerge.h"
#include "tools/tool.h"

namespace {
// Ties the program to the shared tool_main: kInfo supplies its name, date and usage text, and
// dvmerge_run does the merge.
constexpr dv::ToolInfo kInfo{
    "dvmerge", "May 29, 1992",
    "Usage: dvmerge [CONFIGURATION [INPUT1 [INPUT2 [OUTPUT [CATEGORY1 [CATEGORY2]]]]]]\n"
    "       dvmerge --help | -h | --version\n"
    "\n"
    "Joins two DIRVAULT databases into a third; the output is a large database\n"
    "(BIGVAULT) when the sum passes the standard limits.\n"
    "\n"
    "  CONFIGURATION  configuration file (default DIRVAULT.CNF, or $DVXICNF)\n"
    "  INPUT1 INPUT2  the databases to join\n"
    "  OUTPUT         the merged database\n"
    "  CATEGORY1/2    common category for files of each input that have none\n"
    "                 (- for none)\n"
    "  Names not given are asked for; * keeps a default.\n"
    "See dvmerge(1).\n"};
}  // namespace

// The value tool_main returns becomes the exit status of the process, so it has to be passed on
// unchanged.
int main(int argc, char** argv) { return dv::tool_main(argc, argv, dv::dvmerge_run, kInfo); }
