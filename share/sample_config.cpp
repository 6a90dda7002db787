// Writes the sample configuration file that is installed beside the
// programs: the defaults of every setting, with size limits large enough for
// a shelf of disks, in the program's own byte format.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "config/config_file.h"
#include "config/config_items.h"
#include "core/context.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dv_sample_config OUTPUT\n";
    return 2;
  }
  dv::platform::Platform os;
  os.env.isolate();
  dv::Context ctx(os);
  dv::set_config_defaults(ctx);
  ctx.set.limit_files = 16384;
  ctx.set.limit_subdirs = 4000;
  ctx.set.limit_disks = 1000;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << dv::config_file_bytes(ctx);
  out.close();
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
