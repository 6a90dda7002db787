// dvxsplit: divides a database into two.
#include "tools/dvxsplit/dvxsplit.h"
#include "tools/tool.h"

namespace {
// Joins dvxsplit_run to the shared tool_main, with kInfo as the program's description. The usage
// text repeats facts held elsewhere: dvxsplit_run sets the default output names and mark_disks
// handles the keys, so a change there belongs here too.
constexpr dv::ToolInfo kInfo{
    "dvxsplit", "May 28, 1992",
    "Usage: dvxsplit [CONFIGURATION [INPUT [OUTPUT1 [OUTPUT2]]]]\n"
    "       dvxsplit --help | -h | --version\n"
    "\n"
    "Divides a DIRVAULT database into two: disks left unmarked on the full-screen\n"
    "list go to OUTPUT1, marked disks to OUTPUT2.\n"
    "\n"
    "  CONFIGURATION  configuration file (default DIRVAULT.CNF, or $DVXICNF)\n"
    "  INPUT          database to divide (default DIRVAULT.DIR, or $DVXIDIR);\n"
    "                 = takes the configuration's name with .DIR\n"
    "  OUTPUT1/2      the new databases (default 1ST_HALF.DIR and 2ND_HALF.DIR)\n"
    "  An argument beginning with * keeps the default.\n"
    "\n"
    "Keys: Space mark, arrows/PgUp/PgDn move, S sort, W write, A abort.\n"
    "See dvxsplit(1).\n"};
}  // namespace

// Nothing runs before tool_main; its result is the exit status.
int main(int argc, char** argv) { return dv::tool_main(argc, argv, dv::dvxsplit_run, kInfo); }
