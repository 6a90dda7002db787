// Image volumes: the drive table's view of an ImageFs. Directories carry the
// identities of the directories above them, so a damaged image whose
// directory contains itself is a read fault instead of an endless walk.
#include "platform/imagevol.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "platform/dos.h"
#include "platform/imagefs.h"

namespace dv::platform {
namespace {

constexpr size_t kMaxDepth = 64;  // far beyond a DOS path of 64 characters
constexpr size_t kMaxListings = 512;

// One directory as read: its entries and their names for the drive table,
// and for a damaged directory the code of the damage after them.
struct Listing {
  std::vector<ImageEntry> items;
  std::shared_ptr<const std::vector<DirEntry>> names;
  int crit = kCritNone;
  bool long_names = false;  // the items have their long names
};

// One opening of the image; directories and files keep it alive while they
// are open, also after the volume has opened the image anew. An image does
// not change while it is open (the label is written through an opening of
// its own), so each directory is read once.
struct Opened {
  std::shared_ptr<ImageSource> source;
  std::unique_ptr<ImageFs> fs;
  std::unordered_map<uint64_t, std::shared_ptr<Listing>> listings;

  int listing(const ImageEntry* dir, std::shared_ptr<Listing>& out) {
    const uint64_t id = fs->dir_identity(dir);
    auto it = listings.find(id);
    if (it != listings.end()) {
      out = it->second;
      return kCritNone;
    }
    std::vector<ImageEntry> all;
    // A damaged directory keeps the entries read before the damage.
    const int crit = fs->list(dir, all);
    auto l = std::make_shared<Listing>();
    l->crit = crit;
    auto names = std::make_shared<std::vector<DirEntry>>();
    for (auto& e : all) {
      if (e.name == "." || e.name == ".." || e.name.empty()) continue;
      names->push_back({e.name, std::to_string(l->items.size())});
      l->items.push_back(std::move(e));
    }
    l->names = std::move(names);
    if (listings.size() >= kMaxListings) listings.clear();  // read again when asked
    listings.emplace(id, l);
    out = std::move(l);
    return kCritNone;
  }
};

int fail(int& crit, int code) {
  crit = code;
  return kFail;
}

EntryInfo info_of(const ImageEntry& e) {
  EntryInfo i;
  i.type = (e.attr & kAttrDirectory) ? EntryInfo::kDirectory : EntryInfo::kFile;
  i.attr = e.attr;
  i.date = e.date;
  i.time = e.time;
  i.size = e.size;
  return i;
}

class ImageStream : public FileStream {
 public:
  ImageStream(std::shared_ptr<Opened> img, ImageEntry e, int& crit)
      : img_(std::move(img)), e_(std::move(e)), crit_(crit) {}
  int read(void* buf, size_t n, size_t& got) override {
    got = 0;
    if (int c = img_->fs->read(e_, pos_, buf, n, got)) {
      crit_ = c;
      return kReadFault;
    }
    pos_ += got;
    return kOk;
  }
  int write(const void*, size_t) override {
    crit_ = kCritWriteProtect;
    return kWriteFault;
  }
  int seek(int64_t offset, int whence, int64_t& pos) override {
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(pos_)
                                        : static_cast<int64_t>(e_.length);
    if (offset < 0 && -offset > base) return kGeneralFailure;
    pos_ = static_cast<uint64_t>(base + offset);
    pos = static_cast<int64_t>(pos_);
    return kOk;
  }
  int64_t size() override { return static_cast<int64_t>(e_.length); }
  int close() override { return kOk; }

 private:
  std::shared_ptr<Opened> img_;
  ImageEntry e_;
  int& crit_;
  uint64_t pos_ = 0;
};

class ImageDir : public VolumeDir {
 public:
  ImageDir(std::shared_ptr<Opened> img, std::optional<ImageEntry> self, std::vector<uint64_t> above,
           int& crit)
      : img_(std::move(img)), self_(std::move(self)), above_(std::move(above)), crit_(crit) {}

  int entries(std::shared_ptr<const std::vector<DirEntry>>& out, bool) override {
    if (int rc = load()) return rc;
    out = list_->names;
    return kOk;
  }
  int after_entries() override {
    if (int rc = load()) return rc;
    return list_->crit ? fail(crit_, list_->crit) : kOk;
  }
  int stat(const DirEntry& e, EntryInfo& out) override {
    const ImageEntry* x = find(e);
    if (!x) return kFileNotFound;
    out = info_of(*x);
    return kOk;
  }
  int stat_self(EntryInfo& out) override {
    if (self_) {
      out = info_of(*self_);
    } else {
      out = EntryInfo{};
      out.type = EntryInfo::kDirectory;
      out.attr = kAttrDirectory;
    }
    return kOk;
  }
  std::string long_name(const DirEntry& e) override {
    if (load() != kOk) return {};
    if (!list_->long_names) {
      // Read once for the directory, whatever it finds; a damaged part
      // only leaves those names out.
      list_->long_names = true;
      img_->fs->long_names(self_ ? &*self_ : nullptr, list_->items);
    }
    const ImageEntry* x = find(e);
    return x ? x->long_name : std::string();
  }
  int open_dir(const DirEntry& e, DirRef& out) override {
    const ImageEntry* x = find(e);
    if (!x || !(x->attr & kAttrDirectory)) return kPathNotFound;
    std::vector<uint64_t> above = above_;
    above.push_back(img_->fs->dir_identity(self_ ? &*self_ : nullptr));
    const uint64_t id = img_->fs->dir_identity(x);
    if (above.size() > kMaxDepth || std::find(above.begin(), above.end(), id) != above.end())
      return fail(crit_, kCritReadFault);
    out = std::make_shared<ImageDir>(img_, *x, std::move(above), crit_);
    return kOk;
  }
  int open_file(const DirEntry& e, OpenMode mode, std::unique_ptr<FileStream>& out) override {
    const ImageEntry* x = find(e);
    if (!x) return kFileNotFound;
    if (x->attr & kAttrDirectory) return kAccessDenied;
    if (mode != OpenMode::kRead) {
      crit_ = kCritWriteProtect;
      return kAccessDenied;
    }
    out = std::make_unique<ImageStream>(img_, *x, crit_);
    return kOk;
  }

 private:
  int load() {
    if (list_) return kOk;
    if (int c = img_->listing(self_ ? &*self_ : nullptr, list_)) return fail(crit_, c);
    return kOk;
  }
  const ImageEntry* find(const DirEntry& e) {
    if (load() != kOk) return nullptr;
    char* end = nullptr;
    unsigned long i = std::strtoul(e.id.c_str(), &end, 10);
    if (e.id.empty() || *end || i >= list_->items.size()) return nullptr;
    return &list_->items[i];
  }

  std::shared_ptr<Opened> img_;
  std::optional<ImageEntry> self_;  // none: the root
  std::vector<uint64_t> above_;
  int& crit_;
  std::shared_ptr<Listing> list_;
};

class ImageVolume : public Volume {
 public:
  ImageVolume(std::string file, int partition, const VolumeSite& site)
      : file_(std::move(file)), partition_(partition), crit_(site.crit) {}

  int check_ready() override { return img_ ? kOk : open(); }
  int open_root(DirRef& out) override {
    if (int rc = check_ready()) return rc;
    out = std::make_shared<ImageDir>(img_, std::nullopt, std::vector<uint64_t>{}, crit_);
    return kOk;
  }
  int read_label(VolumeLabel& label) override {
    label = VolumeLabel{};
    if (int rc = check_ready()) return rc;
    if (int c = img_->fs->read_label(label)) return fail(crit_, c);
    return kOk;
  }
  int write_label(std::string_view name, uint16_t date, uint16_t time) override {
    // The image alone is opened for writing, and only for this.
    Opened rw;
    if (int c = open_file_source(file_, true, rw.source)) {
      crit_ = c;
      return c == kCritWriteProtect ? kAccessDenied : kFail;
    }
    if (int c = open_image_fs(rw.source, partition_, rw.fs)) return fail(crit_, c);
    int c = rw.fs->write_label(name, date, time);
    img_.reset();  // what was cached is read again
    if (c == kCritWriteProtect) {
      crit_ = c;
      return kAccessDenied;
    }
    if (c) {
      crit_ = c;
      return kWriteFault;
    }
    return kOk;
  }
  int disk_free(DiskFree& out) override {
    // The disk check before every disk: a medium may have been changed.
    img_.reset();
    if (int rc = open()) return rc;
    if (int c = img_->fs->space(out)) return fail(crit_, c);
    return kOk;
  }
  // Files are never written, but the label of a FAT image whose file takes
  // writes is.
  bool write_protected() const override {
    return !img_ || !img_->fs->label_writable() || access(file_.c_str(), W_OK) != 0;
  }

 private:
  int open() {
    auto img = std::make_shared<Opened>();
    if (int c = open_file_source(file_, false, img->source)) return fail(crit_, c);
    if (int c = open_image_fs(img->source, partition_, img->fs)) return fail(crit_, c);
    img_ = std::move(img);
    return kOk;
  }

  std::string file_;
  int partition_;
  int& crit_;
  std::shared_ptr<Opened> img_;
};

}  // namespace

bool is_image_path(const std::string& path, std::string& file, int& partition) {
  struct stat st {};
  partition = 0;
  file = path;
  if (stat(path.c_str(), &st) != 0) {
    // PATH@N: partition N of the image PATH, when no file has the whole name.
    if (path.size() < 3 || path[path.size() - 2] != '@' || path.back() < '1' || path.back() > '4')
      return false;
    file = path.substr(0, path.size() - 2);
    partition = path.back() - '0';
    if (stat(file.c_str(), &st) != 0) return false;
  }
  return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

std::unique_ptr<Volume> make_image_volume(const std::string& file, int partition,
                                          const VolumeSite& site) {
  return std::make_unique<ImageVolume>(file, partition, site);
}

}  // namespace dv::platform
