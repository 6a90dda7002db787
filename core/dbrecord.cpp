// The file record's encoder; the decoder is inline in the header, where the
// record loops can fold it into theirs.
#include "core/dbrecord.h"

namespace dv {
namespace {

// A marker and its line (or the blank marker alone, for null) at p.
uint8_t* put_marked(uint8_t* p, const std::string_view* text, size_t limit) {
  if (!text) {
    *p++ = ' ';
    return p;
  }
  *p++ = 'C';
  const std::string_view t = text->substr(0, limit);
  for (char c : t) *p++ = c == '\n' ? ' ' : static_cast<uint8_t>(c);
  *p++ = '\n';
  return p;
}

}  // namespace

uint8_t* db_encode_file(uint8_t* p, DbVariant v, const uint8_t* head, uint32_t disk, uint32_t dir,
                        const std::string_view* comment, const std::string_view* category) {
  std::memcpy(p, head, kDbFileHead);
  db_put_word(p + kDbFileDisk, v, disk);
  db_put_word(p + kDbFileDisk + db_word_size(v), v, dir);
  p += db_file_fixed_size(v);
  p = put_marked(p, comment, kDbCommentMax);
  return put_marked(p, category, kDbCategoryMax);
}

}  // namespace dv
