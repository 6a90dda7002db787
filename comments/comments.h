// The comment editor: walks the SelectionList entry by entry and lets the
// user give files, archive members, disks and subdirectories (their .ID
// entries) a comment and a category.
#pragma once
#include "core/context.h"

namespace dv {

enum CommentMode : int {
  kCommentSelect = 0,  // the user selects and sorts first
  kCommentList = 1,    // the caller filled the SelectionList (auto-comment)
};

// Returns 0 when the editor ran to its end or was left, 1 when it did not
// start (no disks, the selection or sort aborted, no memory).
int addcom(Context& ctx, int mode);

}  // namespace dv
