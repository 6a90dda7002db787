// The selection and sort state that outlives one command: the option list,
// the file-spec lists of options 1 and -1, the sort keys, and the modes the
// analyses set. Plain data; the routines are in select/select.h.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"

namespace dv {

struct SortKey {
  int16_t key = 0;  // 0..12
  int8_t dir = 1;   // +1 increasing, -1 decreasing
};

struct SortKeys {
  static constexpr int kMax = 12;
  std::array<SortKey, kMax> keys{};
  int count = 0;  // a first key of 0 (or no key) leaves lists unsorted
};

// The value typed for one selection option (which fields depend on it).
struct SelectValue {
  std::string text;                  // patterns and initial values
  bool empty = false;                // an empty answer to an initial-value prompt
  FileSpec archive;                  // option 16
  uint32_t lo = 0, hi = 0;           // options 8, 11, 12
  std::vector<std::string> strings;  // option 17, each with its leading '*'
};

// The values of the last disk selection (labels and covers).
struct DiskSelectValues {
  std::string name;  // pattern, padded to 11 unless it holds '*'
  uint16_t earliest = 0, latest = 0xFFFF;
  int size_class = 0;  // 0 5.25-inch, 1 3.5-inch, 2 other
};

struct SelectState {
  static constexpr int kMaxOptions = 30;
  // The option list as last typed or set; it survives between commands,
  // and the non-interactive selection runs it as it stands.
  std::vector<int> options;
  // Kept lists of selection options 1 and -1, offered again for editing.
  std::vector<FileSpec> specs, reject_specs;
  // The values of the last selection, by option number + 10; typed anew by
  // each select_files.
  std::array<SelectValue, 29> values;
  SortKeys sort;
  DiskSelectValues disk;
  // Order of the volume listings: 0 name, 1 free space, 2 date indexed,
  // 3 number in the name, 4 unsorted.
  int volume_order = 0;
  // Set by the command before it selects: the duplicate, unique and backup
  // analyses drop entries without a name (.ID entries).
  bool analysis = false;
  // The disk being checked for backups, or -1: limits option 2 to that
  // disk and drives sort key 12.
  int checked_disk = -1;
  // Working memory of the sort, kept so that sorting a long list again
  // does not fault its pages in anew.
  std::vector<uint64_t> sort_words;
};

}  // namespace dv
