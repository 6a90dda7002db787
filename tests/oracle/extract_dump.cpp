// Prints what the extraction table records for one file: the file's own
// comment and category, then one line per member entry as
//   NAME.EXT<tab>size<tab>YYYY-MM-DD HH:MM:SS<tab>comment
// followed by whatever the reader wrote to the screen. The oracle script
// compares these lines with other tools' listings.
// Usage: extract_dump [--extended] FILE. With --extended the extended
// edition's rows and long names are on, and the file is offered under the
// 8.3 name the drive gives it, with its host name as the long name.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/catalog_add.h"
#include "extract/extract.h"
#include "platform/dirsearch.h"
#include "tests/support/harness.h"

int main(int argc, char** argv) {
  const bool extended = argc == 3 && std::string(argv[1]) == "--extended";
  if (argc != 2 && !extended) {
    std::fprintf(stderr, "usage: %s [--extended] FILE\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path file = fs::absolute(argv[argc - 1]);
  dv::test::Harness h;
  dv::Context& ctx = *h.ctx;
  if (!h.os.drives.mount('A', file.parent_path().string())) return 2;
  dv::test::make_tables(ctx, dv::kMaxTable, 16, 4);
  ctx.set.extract_comments = 1;
  ctx.set.max_comment_len = 1000;
  for (int i = 0; i < 16; ++i) h.dev.input.push_back(13);
  std::string name = file.filename().string();
  dv::ExtractOptions opts;
  dv::platform::FindData fd;
  if (extended) {
    opts.extended = opts.long_names = true;
    int rc = dv::platform::find_first(h.os.drives, "A:\\*.*", 0, fd);
    while (rc == dv::platform::kOk && fs::path(fd.host_path()).filename() != file.filename())
      rc = dv::platform::find_next(h.os.drives, fd);
    if (rc != dv::platform::kOk) return 2;
    name = fd.name;
  }
  dv::add_file(ctx, name, {}, 0, 0);
  dv::extract_contents(ctx, "A:\\*.*", name, extended ? &fd : nullptr, &opts,
                       file.filename().string());
  std::printf("comment\t%s\ncategory\t%s\n", ctx.cat.files[0].comment.c_str(),
              ctx.cat.files[0].category.c_str());
  for (int i = 1; i < ctx.cat.file_count; ++i) {
    const dv::FileEntry& m = ctx.cat.files[i];
    std::printf("%s.%s\t%u\t%04d-%02d-%02d %02d:%02d:%02d\t%s\n", m.name, m.ext, m.size,
                1980 + (m.date >> 9), m.date >> 5 & 15, m.date & 31, m.time >> 11, m.time >> 5 & 63,
                (m.time & 31) * 2, m.comment.c_str());
  }
  std::printf("screen\t%s\n", h.dev.out.c_str());
  return 0;
}
