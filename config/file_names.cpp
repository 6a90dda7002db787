// Default file names from the environment and the current directory.
#include "config/file_names.h"

#include "console/prompts.h"
#include "console/screen.h"

namespace dv {

std::string default_file_names(Context& ctx) {
  ProgramState& p = ctx.prog;
  std::string cwd = ctx.os.drives.current_directory();
  // The cut comes before the backslash is added, so the returned directory is at most 71
  // characters long.
  if (cwd.size() > 70) cwd.resize(70);
  if (cwd.empty())
    scr_message(ctx.con, "Unable to determine current working directory", 0);
  else if (cwd.back() != '\\')
    cwd += '\\';
  p.cnf_file_name = merge_file_name(ctx.os.env.get("DVXICNF").value_or(""), cwd, "DIRVAULT.CNF");
  p.db_file_name = merge_file_name(ctx.os.env.get("DVXIDIR").value_or(""), cwd, "DIRVAULT.DIR");
  return cwd;
}

void apply_name_argument(std::string& name, std::string_view arg) {
  // The empty test keeps arg[0] from reading an empty view. An empty argument is therefore not
  // treated as "*" but goes on to the merge.
  if (!arg.empty() && arg[0] == '*') return;
  name = merge_file_name(arg, name, "");
}

}  // namespace dv
