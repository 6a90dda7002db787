// Whole-disk maintenance of the catalogue: renaming a disk, removing disks
// one at a time (by the label of the disk in the first indexing drive or by
// name), removing every disk, and purging disks whose names occur twice.
// Each returns 0 when done, 1 when it ended early or found nothing to do.
#pragma once
#include "core/context.h"

namespace dv {

// `upper`: names are upper-cased while typed ("ReName"); else mixed case.
int rename_disk(Context& ctx, bool upper);
int remove_disks(Context& ctx);
int clear_catalog(Context& ctx);
// Keeps, of each run of equal names, the newest disk (then the one with
// the most files, then the earliest in the table).
int purge_dups(Context& ctx);

}  // namespace dv
