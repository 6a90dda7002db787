// Disk images and block devices as volumes: a FAT floppy or partition, a
// partition of a hard-disk image (PATH@N), an ISO 9660 CD-ROM. Read-only but
// for the volume label of a FAT image.
#pragma once
#include <memory>
#include <string>

#include "platform/volume.h"

namespace dv::platform {

// True when `path` names an image file or a block device (or PATH@N of one
// with no file of that whole name); `file` and `partition` say which.
bool is_image_path(const std::string& path, std::string& file, int& partition);

// The image at `file` (partition 0: whatever it holds first). The image is
// opened when the drive is first used and again for every disk check, so a
// medium put into a drive is seen; nothing is checked here.
std::unique_ptr<Volume> make_image_volume(const std::string& file, int partition,
                                          const VolumeSite& site);

}  // namespace dv::platform
