// Printers: the report for a printer device is collected and handed, when
// the report is closed, to a print command on its standard input.
#pragma once
#include <string>
#include <string_view>

#include "platform/env.h"

namespace dv::platform {

// Runs the print command (DVXLP, else "lp"), split into words and started
// without a shell, with DVXPORT=`port` in its environment, and writes
// `text` to its standard input; its own output is discarded so that it
// cannot draw over the screen. kOk, or kWriteFault when the command could
// not be started, did not take all the text, or did not exit with 0.
// When `stop_fd` becomes readable (the program must end) the wait ends at
// once with kWriteFault: a command that has not had all the text is ended,
// so that nothing half is printed; one that has it is left to finish.
int print_text(const Environment& env, std::string_view port, std::string_view text, int stop_fd = -1);

}  // namespace dv::platform
