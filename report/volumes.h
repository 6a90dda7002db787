// Volume listings: one line per catalogued disk, in the order chosen, with
// the disk's comment and category on request; the quick list to the
// screen; and the check for equal disk names that runs after a merge.
#pragma once
#include <cstdint>
#include <string>

#include "core/context.h"
#include "report/output.h"

namespace dv {

enum VolumeListMode : int { kVolumesFull = 0, kVolumesQuick = 1, kVolumesDuplicates = 2 };

// The quick volume list's line of one disk (date in the configured style),
// and its export form: the name always quoted, the numbers separated by
// out.separator.
std::string volume_line(const Settings& set, const DiskEntry& d);
std::string export_volume(const Settings& set, const OutputTarget& out, const DiskEntry& d);

// 0 when done, 1 when aborted or failed.
int vollist(Context& ctx, int mode);
// Disks a and b by ctx.sel.volume_order, then by name; negative, 0 or
// positive.
int compare_disks(Context& ctx, uint32_t a, uint32_t b);

}  // namespace dv
