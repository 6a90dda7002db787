// The find listings: the selection each kind runs, then the listing of
// the found files on the screen in catalogue order (or the order of the
// previous subset).
#include "find/find.h"

#include "report/listing.h"
#include "select/select.h"

namespace dv {

namespace {

constexpr int kOptionSpecs = 1, kOptionUniversal = 17;

int select_for_find(Context& ctx, int kind) {
  reset_selection_mode(ctx, false);
  switch (kind) {
    case kListFind:
      return select_files(ctx, false);
    case kListQuickFind:
      ctx.sel.options = {kOptionSpecs};
      return select_files(ctx, true);
    case kListTextSearch:
      ctx.sel.options = {kOptionUniversal};
      return select_files(ctx, true);
    default:
      return 1;
  }
}

}  // namespace

int find_files(Context& ctx, int kind) {
  if (kind < kListFind || kind > kListTextSearch) return 1;
  if (no_files_guard(ctx)) return 1;
  // Catalogue order; no blank lines at key changes.
  SortKeys& keys = ctx.sel.sort;
  keys.keys[0] = SortKey{0, 1};
  if (keys.count == 0) keys.count = 1;
  if (select_for_find(ctx, kind)) return 1;
  return print_selection(ctx, kind);
}

}  // namespace dv
