// dvxsplit: divides one database file into two by disks marked on a
// full-screen list: the unmarked disks with their subdirectories and files
// go to the first output, the marked ones to the second, each renumbered so
// that it stands on its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/dbformat.h"

namespace dv {

// args: [configuration [input [output1 [output2]]]]. Exit status 0 after
// the split, 1 after an error or an abort.
int dvxsplit_run(Context& ctx, const std::vector<std::string>& args);

// The disks as the marking screen sees them.
struct SplitDisks {
  std::vector<DbDisk> disks;    // input order
  std::vector<uint32_t> order;  // display order: a permutation of the disks
  std::vector<uint8_t> marks;   // 1: the disk goes to the second output
};

// Sorts the display order: 0 name, 1 free space (most first), 2 date
// indexed (most recent first), 3 the number in the name; ties by name.
void sort_split_disks(SplitDisks& s, int option);

// The marking screen: true for "W" (write), false for "A" (abort).
bool mark_disks(Console& con, SplitDisks& s);

}  // namespace dv
