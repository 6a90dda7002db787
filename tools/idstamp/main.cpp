// idstamp: adds the .ID entries a database lacks.
#include "tools/idstamp/idstamp.h"
#include "tools/tool.h"

namespace {
// The --version line is joined from the first two fields, giving "idstamp 5.22 (May 29, 1992)";
// the help text is written as it stands, so it must carry its own final newline.
constexpr dv::ToolInfo kInfo{
    "idstamp", "May 29, 1992",
    "Usage: idstamp [CONFIGURATION [DATABASE]]\n"
    "       idstamp --help | -h | --version\n"
    "\n"
    "Copies a DIRVAULT database, adding the .ID entries of disks and directories\n"
    "that it lacks (the output name is asked for, default ID-STAMP.DIR).\n"
    "\n"
    "  CONFIGURATION  configuration file (default DIRVAULT.CNF, or $DVXICNF)\n"
    "  DATABASE       the input database (asked for when not given)\n"
    "  * keeps a default.\n"
    "See idstamp(1).\n"};
}  // namespace

// Only --version, --help and -h return through here; a real run ends inside tool_main, where
// program_exit takes the status from idstamp_run.
int main(int argc, char** argv) { return dv::tool_main(argc, argv, dv::idstamp_run, kInfo); }
