// The file browser's directory reads: the name collector, with the
// critical-error handler installed around them as for any disk access.
#include "indexing/browse.h"

#include "console/list_editor.h"
#include "indexing/indexing.h"

namespace dv {

int browse_files(Context& ctx, std::string& answer) {
  auto collect = [&ctx](std::string_view pattern, bool subdirs) {
    install_crit_handler(ctx);
    return collect_names(ctx, pattern, subdirs ? kSelectSubdirs : kSelectFiles, kPassCollect);
  };
  return selwin(ctx.con, answer, collect);
}

void install_file_browser(Context& ctx) {
  ctx.con.file_browser = [&ctx](Console&, std::string& answer) {
    return browse_files(ctx, answer);
  };
}

}  // namespace dv
