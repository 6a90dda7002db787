// Printers: the report for a printer device is collected and handed, when
// the report is closed, to a print command on its standard input.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace dv::platform {

enum class PrintFormat { kText, kPostScript };

// Runs the print command (DVXLP, else "lp"), split into words and started
// without a shell, with DVXPORT=`port` in its environment, and writes
// `text` to its standard input; its own output is discarded so that it
// cannot draw over the screen. kOk, or kWriteFault when the command could
// not be started, did not take all the text, or did not exit with 0.
//
// The default lp is told what the job is, since CUPS cannot tell from the
// bytes: PostScript goes with document-format=application/postscript, the
// bytes unchanged; a text for a queue with a driver (one whose make and
// model, as lpoptions gives it for the default destination, is not a raw
// queue's) is converted to UTF-8 and goes as text/plain;charset=utf-8. A raw
// queue, a destination lpoptions cannot name, and a DVXLP command get the
// bytes as they are.
// When `stop_fd` becomes readable (the program must end) the wait ends at
// once with kWriteFault: a command that has not had all the text is ended,
// so that nothing half is printed; one that has it is left to finish.
int print_text(const Environment& env, std::string_view port, std::string_view text,
               PrintFormat format = PrintFormat::kText, int stop_fd = -1);

// The value of option `name` in a listing of lpoptions (name=value words,
// values quoted with ' or " or escaped with \); nullopt when absent.
std::optional<std::string> lpoptions_value(std::string_view listing, std::string_view name);

}  // namespace dv::platform
