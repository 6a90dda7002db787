// The TAB file browser of the main program's file-name prompts, reading
// directories through the directory reader's collect mode.
#pragma once
#include <string>

#include "core/context.h"

namespace dv {

// Runs the browser on `answer` (see selwin): 0 after a pick, 1 otherwise.
int browse_files(Context& ctx, std::string& answer);
// Makes TAB in the file-name prompts open it.
void install_file_browser(Context& ctx);

}  // namespace dv
