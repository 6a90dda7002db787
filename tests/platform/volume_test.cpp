// The drive table over a volume that is not a host directory: a small
// read-only volume held in memory shows that search, files, labels and
// free space need nothing but the volume interface.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/files.h"

namespace dv::platform {
namespace {

// The attribute bits alone tell a directory from a file; a directory's data stays empty.
struct MemFile {
  uint8_t attr;
  std::string data;
};

// Keeps its own copy of the bytes, so an open stream does not depend on the tree it came from.
class MemStream : public FileStream {
 public:
  explicit MemStream(std::string d) : data_(std::move(d)) {}
  int read(void* buf, size_t n, size_t& got) override {
    // The position is capped at the size before subtracting, so the unsigned difference cannot
    // wrap. With 14 bytes, position 4 and n = 32, got is 10; at the end it is 0, and the result is
    // still kOk.
    got = std::min(n, data_.size() - std::min(pos_, data_.size()));
    std::memcpy(buf, data_.data() + pos_, got);
    pos_ += got;
    return kOk;
  }
  int write(const void*, size_t) override { return kWriteFault; }
  int seek(int64_t offset, int whence, int64_t& pos) override {
    // A negative offset works from the current position or the end: 14 bytes, SEEK_END and -4 give
    // 10. The new position is not limited to the size; read() allows for that in its count.
    pos_ = static_cast<size_t>((whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? pos_
                                                     : data_.size()) +
                               offset);
    pos = static_cast<int64_t>(pos_);
    return kOk;
  }
  int64_t size() override { return static_cast<int64_t>(data_.size()); }
  int close() override { return kOk; }

 private:
  std::string data_;
  size_t pos_ = 0;
};

// Directories are paths ("" the root, "SUB"); a file "SUB\\A.TXT".
using Tree = std::map<std::string, MemFile>;

// Refers to the volume's tree without owning it, so the MemVolume must outlive its directories.
class MemDir : public VolumeDir {
 public:
  MemDir(const Tree& t, std::string p) : tree_(t), path_(std::move(p)) {}
  int entries(std::shared_ptr<const std::vector<DirEntry>>& out, bool) override {
    auto v = std::make_shared<std::vector<DirEntry>>();
    const std::string prefix = path_.empty() ? "" : path_ + "\\";
    // Keeps direct children only. For "SUB" the prefix is "SUB\", so the key "SUB" is too short
    // and "SUB\DATA.BIN" yields the name DATA.BIN. In the root that same key is skipped because a
    // backslash remains. The whole key becomes the id, by which stat and the open calls find the
    // entry again.
    for (const auto& [k, f] : tree_)
      if (k.size() > prefix.size() && k.compare(0, prefix.size(), prefix) == 0 &&
          k.find('\\', prefix.size()) == std::string::npos)
        v->push_back({k.substr(prefix.size()), k});
    out = v;
    return kOk;
  }
  int stat(const DirEntry& e, EntryInfo& out) override {
    const MemFile& f = tree_.at(e.id);
    out = EntryInfo{};
    out.type = f.attr & kAttrDirectory ? EntryInfo::kDirectory : EntryInfo::kFile;
    out.attr = f.attr;
    out.size = static_cast<uint32_t>(f.data.size());
    out.date = pack_dos_date(1991, 5, 6);
    return kOk;
  }
  int stat_self(EntryInfo& out) override {
    out = EntryInfo{EntryInfo::kDirectory, kAttrDirectory};
    return kOk;
  }
  int open_dir(const DirEntry& e, DirRef& out) override {
    if (!(tree_.at(e.id).attr & kAttrDirectory)) return kPathNotFound;
    out = std::make_shared<MemDir>(tree_, e.id);
    return kOk;
  }
  int open_file(const DirEntry& e, OpenMode mode, std::unique_ptr<FileStream>& out) override {
    if (mode != OpenMode::kRead) return kAccessDenied;
    out = std::make_unique<MemStream>(tree_.at(e.id).data);
    return kOk;
  }

 private:
  const Tree& tree_;
  std::string path_;
};

class MemVolume : public Volume {
 public:
  explicit MemVolume(Tree t) : tree_(std::move(t)) {}
  int check_ready() override { return kOk; }
  int open_root(DirRef& out) override {
    out = std::make_shared<MemDir>(tree_, "");
    return kOk;
  }
  int read_label(VolumeLabel& l) override {
    l = VolumeLabel{true, "MEMDISK", pack_dos_date(1991, 5, 6), 0};
    return kOk;
  }
  int disk_free(DiskFree& f) override {
    f = DiskFree{1, 512, 0, 720};
    return kOk;
  }

 private:
  Tree tree_;
};

TEST(Volume, TheDriveTableNeedsNothingButTheInterface) {
  Drives drives;
  // SUB needs an entry of its own: without it the root would list no such directory, since
  // entries() does not infer parents from longer keys.
  drives.mount_volumes('A', {std::make_shared<MemVolume>(Tree{
                                {"README.TXT", {kAttrArchive, "hello\r\nworld\r\n"}},
                                {"SUB", {kAttrDirectory, ""}},
                                {"SUB\\DATA.BIN", {kAttrArchive | kAttrReadOnly, "xyz"}},
                            })});
  FindData d;
  // MemDir lists neither "." nor "..", so the search itself has to supply them ahead of the
  // volume's entries.
  ASSERT_EQ(find_first(drives, "A:\\SUB\\*.*", kAttrDirectory, d), kOk);
  EXPECT_EQ(d.name, ".");
  ASSERT_EQ(find_next(drives, d), kOk);
  EXPECT_EQ(d.name, "..");
  ASSERT_EQ(find_next(drives, d), kOk);
  EXPECT_EQ(d.name, "DATA.BIN");
  EXPECT_EQ(d.attr, kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(d.size, 3u);
  EXPECT_EQ(find_next(drives, d), kNoMoreFiles);

  DosFile f;
  // The path is in lower case, the key in upper case. Opened with true, the read turns CR LF into
  // LF: 14 stored bytes arrive as 12.
  ASSERT_EQ(f.open(drives, "a:\\readme.txt", OpenMode::kRead, true), kOk);
  char buf[32];
  size_t got = 0;
  ASSERT_EQ(f.read(buf, sizeof buf, got), kOk);
  EXPECT_EQ(std::string(buf, got), "hello\nworld\n");
  EXPECT_EQ(f.open(drives, "A:\\NEW.TXT", OpenMode::kWrite), kAccessDenied);
  // Going up and down again must still reach SUB, so the error concerns the missing file, not the
  // path.
  EXPECT_EQ(f.open(drives, "A:\\SUB\\..\\SUB\\NONE.BIN", OpenMode::kRead), kFileNotFound);
  EXPECT_TRUE(dos_exists(drives, "A:\\SUB\\DATA.BIN"));
  EXPECT_EQ(dos_delete(drives, "A:\\README.TXT"), kAccessDenied);

  VolumeLabel l;
  ASSERT_EQ(drives.read_volume_label('A', l), kOk);
  EXPECT_EQ(l.name, "MEMDISK");
  EXPECT_EQ(drives.write_volume_label('A', "NEW", 0, 0), kAccessDenied);
  // A refused label write leaves a critical error code on the drive table besides its return
  // value.
  EXPECT_EQ(drives.crit_error, kCritWriteProtect);
  // Drive number 1 is A here, and 720 is the last value MemVolume::disk_free fills in.
  EXPECT_EQ(drives.disk_free(1).total_clusters, 720u);
  EXPECT_EQ(drives.root('A'), "");
}

}  // namespace
}  // namespace dv::platform
