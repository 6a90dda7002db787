// The catalogue: fixed-capacity tables of disks, subdirectories and files,
// the selection list, and the operations that add, remove and free entries.
//
// Ordering rules that every change to the tables keeps (removal, merging and
// the lookups rely on them):
//  1. The file entries of one disk are contiguous and the groups follow the
//     disk order; new disks and their entries are appended at the end.
//  2. Within a disk entries are in indexing order: the root .ID entry first
//     (when made), an archive's members right after the archive's entry.
//  3. A member's `dir` is lower than its own index and names a non-member
//     entry of the same disk.
//  4. The subdirectory entries of one disk are contiguous and follow the
//     disk order, after entry 0 (the root shared by every disk).
//  5. For a non-member, `dir` is 0 or names a subdirectory of its own disk.
// New entries are built in the work slot (index file_count / subdir_count)
// and kept only through commit_file / commit_subdir; producers add them
// through core/catalog_add.h, which checks that the slot exists.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

namespace dv {

struct Context;

// The largest table the standard edition makes (and loads).
constexpr int kMaxTable = 16384;

struct DiskEntry {
  char name[12] = {};  // 11 characters, blank-padded, and a terminator
  uint32_t bytes_total = 0;
  uint32_t bytes_free = 0;
  uint32_t file_count = 0;    // 16 bits in the ordinary file, 32 in the large one
  uint16_t subdir_count = 0;  // 16 bits in both files
  uint16_t date_indexed = 0;
  char bootable = 'N';
};

struct SubdirEntry {
  std::string path;  // "\DOS\UTIL"; "Root" for entry 0
  uint32_t disk = 0;
};

struct FileEntry {
  char name[9] = {};  // empty for a .ID entry
  char ext[4] = {};   // "ID" for a .ID entry
  uint16_t date = 0;
  uint16_t time = 0;
  uint32_t size = 0;
  // The disk's index, and apart from it the archive-member flag (the files
  // keep the flag in the disk word's top bit).
  uint32_t disk : 31 = 0;
  uint32_t member : 1 = 0;
  uint32_t dir = 0;      // subdirectory index, or the archive's file index
  std::string comment;   // empty: none
  std::string category;  // empty: none

  bool is_member() const { return member != 0; }
  // The disk index from a wider number (the top bit is the flag's).
  void set_disk(uint32_t d) { disk = d & 0x7FFFFFFFu; }
  int disk_index() const { return static_cast<int>(disk); }
  bool is_id() const { return name[0] == 0 && ext[0] == 'I' && ext[1] == 'D' && ext[2] == 0; }
};

// The length of a name or extension field, bounded by its array (a
// damaged entry may lack the terminator).
template <size_t N>
size_t field_length(const char (&a)[N]) {
  return text_length(a, N);
}

template <size_t N>
std::string_view field_text(const char (&a)[N]) {
  return {a, field_length(a)};
}

// The standard edition's tables have the fixed capacities of the size
// limits; the extended edition's (`growing`) start small and grow by one
// slot as entries are added, up to what memory allows.
struct Catalog {
  std::vector<DiskEntry> disks;      // capacity max_disks
  std::vector<SubdirEntry> subdirs;  // capacity max_subdirs
  std::vector<FileEntry> files;      // capacity max_files
  std::vector<uint32_t> selection;   // file (or disk) indices, at least as many slots as `files`
  int selection_count = 0;           // entries of `selection` in use
  int disk_count = 0;
  int subdir_count = 0;
  int file_count = 0;
  int max_files = 0, max_subdirs = 0, max_disks = 0;
  bool growing = false;
  bool unsaved = false;

  bool has_tables() const { return max_files != 0; }
};

// The capacities of the extended edition's tables: the largest index the
// large file's 31-bit disk field and signed counts can hold.
constexpr int kGrowingMax = 0x7FFFFFFF;

// Makes sure the file table (and the selection with it), the subdirectory
// or the disk table has at least `n` slots; false when memory ran out (the
// tables are then as they were).
bool reserve_files(Catalog& cat, int n);
bool reserve_subdirs(Catalog& cat, int n);
bool reserve_disks(Catalog& cat, int n);

// Which file entries a plain database read keeps (empty: all), asked for
// each entry as read (and repaired) with its index in the file. The table
// then holds the kept entries in their order (a member's archive brought
// along, without its texts, and the member's `dir` renumbered to it), grown
// as they come: the slots of the others are never touched. The read itself,
// its checks, messages and count limits stay the same.
using LoadFilter = std::function<bool(const FileEntry&, int index)>;

// The links of an entry, checked against the tables (a damaged catalogue,
// kept as read, may hold any index): the disk of the entry, the archive of
// a member (a non-member entry before it), and the subdirectory an entry
// lives in (a member lives in its archive's). nullptr when the link names
// nothing valid.
const DiskEntry* linked_disk(const Catalog& cat, const FileEntry& e);
const FileEntry* linked_archive(const Catalog& cat, const FileEntry& e);
const SubdirEntry* linked_subdir(const Catalog& cat, const FileEntry& e);

// Pads or cuts a disk name to exactly 11 characters.
void set_disk_name(DiskEntry& d, std::string_view name);
std::string disk_name(const DiskEntry& d);

// Releases every path, comment and category and sets the three counts to 0
// (the tables stay). Shows "Freeing previously used space..." when disks
// were present. Callers that keep the tables call make_root_entry next.
void free_catalog(Context& ctx);
// Subdirectory entry 0 becomes "Root" on disk 0; subdir_count becomes 1.
void make_root_entry(Context& ctx);
// Keep the entry built in the work slot: 0, or 1 (after the "Reached limit"
// alert, with ctx.idx.abort set and the entry dropped) when the table would
// leave no work slot. So at most max - 1 entries are ever committed.
int commit_file(Context& ctx);
int commit_subdir(Context& ctx);
// Before a new disk: 0, or 1 (alert, abort set) when the disk table is full.
int check_disk_room(Context& ctx);
// The end of a work slot's growth in the extended edition: 0 when `ok`,
// else 1 after the indexing walk's out-of-memory alert, with abort set.
int grown(Context& ctx, bool ok);
// Removes the first disk at or after index `start` whose 11-character name
// equals `name` (padded to 11), with its entries and subdirectories, keeping
// the ordering rules. Prints "Volume <name> <verb>". 1 when none matched.
int remove_disk(Context& ctx, std::string_view name, std::string_view verb, int start);
// Index of the first file entry of disk d (meaningful when it has one).
int first_file_of_disk(const Context& ctx, int d);
// True (after a warning without a wait) when there are no disks / files.
bool no_disks_guard(Context& ctx);
bool no_files_guard(Context& ctx);
void show_statistics(Context& ctx);
// Free bytes as the statistics and the low-memory checks show them.
long free_memory(const Context& ctx);
// The configuration defaults of the configuration item table, the size
// limits chosen by free memory.
void set_default_settings(Context& ctx);
// Applies the size limits. Modes: 0 start-up (defaults, configuration read,
// allocation, database load), 3 reload with the configuration file, 5 apply
// only, 6 apply and show the statistics. 0 on success; 1 when the tables
// could not be allocated and the user chose to stay (capacities are then 0).
// `keep` filters the database load of modes 0 and 3.
int apply_size_limits(Context& ctx, int mode, const LoadFilter& keep = {});

}  // namespace dv
