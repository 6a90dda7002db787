// The catalogue: fixed-capacity tables of disks, subdirectories and files,
// the selection list, and the operations that add, remove and free entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dv {

struct Context;

constexpr uint16_t MEMBER_FLAG = 0x8000;
constexpr uint16_t kDiskMask = 0x7FFF;
constexpr int kMaxTable = 16384;

struct DiskEntry {
  char name[12] = {};  // 11 characters, blank-padded, and a terminator
  uint32_t bytes_total = 0;
  uint32_t bytes_free = 0;
  uint16_t file_count = 0;
  uint16_t subdir_count = 0;
  uint16_t date_indexed = 0;
  char bootable = 'N';
};

struct SubdirEntry {
  std::string path;  // "\DOS\UTIL"; "Root" for entry 0
  uint16_t disk = 0;
};

struct FileEntry {
  char name[9] = {};  // empty for a .ID entry
  char ext[4] = {};   // "ID" for a .ID entry
  uint16_t date = 0;
  uint16_t time = 0;
  uint32_t size = 0;
  uint16_t disk = 0;  // bits 0-14 disk index; MEMBER_FLAG for an archive member
  uint16_t dir = 0;   // subdirectory index, or the archive's file index
  std::string comment;   // empty: none
  std::string category;  // empty: none

  bool is_member() const { return (disk & MEMBER_FLAG) != 0; }
  uint16_t disk_index() const { return disk & kDiskMask; }
  bool is_id() const { return name[0] == 0 && ext[0] == 'I' && ext[1] == 'D' && ext[2] == 0; }
};

struct Catalog {
  std::vector<DiskEntry> disks;      // capacity max_disks
  std::vector<SubdirEntry> subdirs;  // capacity max_subdirs
  std::vector<FileEntry> files;      // capacity max_files
  std::vector<uint16_t> selection;   // capacity max_files
  uint16_t disk_count = 0;
  uint16_t subdir_count = 0;
  uint16_t file_count = 0;
  uint16_t max_files = 0, max_subdirs = 0, max_disks = 0;
  bool unsaved = false;

  bool has_tables() const { return max_files != 0; }
  // The work slots where new entries are built before they are committed.
  FileEntry& file_slot() { return files[file_count]; }
  SubdirEntry& subdir_slot() { return subdirs[subdir_count]; }
};

// Pads or cuts a disk name to exactly 11 characters.
void set_disk_name(DiskEntry& d, std::string_view name);
std::string disk_name(const DiskEntry& d);

void free_catalog(Context& ctx);
void make_root_entry(Context& ctx);
int commit_file(Context& ctx);
int commit_subdir(Context& ctx);
int check_disk_room(Context& ctx);
int remove_disk(Context& ctx, std::string_view name, std::string_view verb, int start);
int first_file_of_disk(const Context& ctx, int d);
bool no_disks_guard(Context& ctx);
bool no_files_guard(Context& ctx);
void show_statistics(Context& ctx);
int apply_size_limits(Context& ctx, int mode);

}  // namespace dv
