// dirvault --index: the disks in the given drives catalogued without the
// terminal screen, for scripts, timers and device rules.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"

namespace dv {

// The arguments of --index: `drives` ("A:" or "A", one or more), the
// name of --label, and whether options of the other modes were given. An
// error text, or "" when they can be used.
std::string index_args_error(const std::vector<std::string>& drives,
                             const std::optional<std::string>& label, bool other_options);

// Indexes the disks in `drives` (each "A:" or "A"), in order, a changer
// disk after disk, into the catalogue loaded in `ctx`, and saves it when
// a disk was indexed. The first disk without a label of its own is named
// `label` (host text) when one is given. Progress on standard error when
// it is a terminal; messages on standard error as lines through `as_line`.
// A SIGTERM, SIGHUP or SIGINT stops the run before the database is
// written: unsaved disks already read go to the rescue file. Returns the
// exit status: 0 all indexed, 1 some disk not indexed, 2 nothing done.
int index_from_shell(Context& ctx, const std::vector<std::string>& drives, const std::string& label,
                     const std::function<std::string(std::string_view)>& as_line);

}  // namespace dv
