// The configuration file: loading (getconf) and saving (save_config), shared
// by the main program and the companion programs, and the date-style step
// that loading and the Output format menu apply.
#pragma once
#include <string>
#include <string_view>

#include "core/context.h"

namespace dv {

// Loads the configuration file. Mode 0 asks for the name first (the name
// given becomes the current configuration file name); any other mode uses
// ctx.prog.cnf_file_name. 0 when a file was loaded; 1 when nothing was
// loaded (Escape, drive not ready, file not found) or the file was damaged
// (the settings read before the damage keep their new values, and the
// start-up screen method is restored). In the extended edition a file that
// loaded brings its companion file along (config/extended_file.h).
int getconf(Context& ctx, int mode);

// Asks for a name and writes every setting to it, in the extended edition
// its own settings to the companion file as well. 0 when saved, 1 when
// cancelled or failed (the message has been shown).
int save_config(Context& ctx);

// Writes `bytes` as `name`, beside the old file and renamed over it once on
// the disk, so that the name always holds a whole file. When it fails says
// "Unable to open NAME, " and `not_saved`, or `write_error`, and gives 1.
int save_whole_file(Context& ctx, const std::string& name, std::string_view bytes,
                    std::string_view not_saved, const std::string& write_error);

// The exact bytes save_config writes for the current settings.
std::string config_file_bytes(Context& ctx);

// A date style above 3 (or below 0) becomes 0; the date prompt takes the
// style's field order.
void apply_date_style(Context& ctx);

// Lets the console's macro editor offer "Save configuration file"
// (Console::save_config).
void install_config_hooks(Context& ctx);

}  // namespace dv
