// An entry's disk index and member flag as one word of the ordinary
// database file (the flag in bit 15), for tests that lay out or expect
// entries the way that file holds them.
#pragma once
#include <cstdint>

#include "core/catalog.h"

namespace dv::test {

inline constexpr uint32_t kMemberWord = 0x8000;

inline uint32_t disk_word(const FileEntry& e) { return e.disk | (e.is_member() ? kMemberWord : 0); }

inline void set_disk_word(FileEntry& e, uint32_t word) {
  e.disk = word & (kMemberWord - 1);
  e.member = (word & kMemberWord) != 0;
}

}  // namespace dv::test
