// The fields of either byte order and the text scans of platform/bytes.h.
#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace dv {
namespace {

TEST(BytesTest, FieldsOfEitherByteOrder) {
  const uint8_t in[] = {0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A};
  EXPECT_EQ(le16(in), 0x1234);
  EXPECT_EQ(le16(in + 2), 0xDEF0);
  EXPECT_EQ(le32(in + 2), 0x9ABCDEF0u);
  EXPECT_EQ(be16(in), 0x3412);
  EXPECT_EQ(be32(in + 2), 0xF0DEBC9Au);
  uint8_t out[6] = {};
  put_le16(out, 0x1234);
  put_le32(out + 2, 0x9ABCDEF0u);
  EXPECT_EQ(std::string(out, out + 6), std::string(in, in + 6));
}

TEST(BytesTest, TextLengthStopsAtTheFirstZeroOrTheFieldsEnd) {
  const char field[9] = {'R', 'E', 'A', 'D', 0, 'X', 0, 0, 0};
  EXPECT_EQ(text_length(field, 9), 4u);
  EXPECT_EQ(text_length(field, 3), 3u);
  EXPECT_EQ(text_length("ABCDEFGHI", 9), 9u);  // no terminator inside the field
  EXPECT_EQ(text_length(field + 4, 5), 0u);
}

// Each byte at the edges of printable ASCII, at every place of texts
// shorter and longer than a block the compiler may take at once.
TEST(BytesTest, ScansSeeEveryPlace) {
  struct Case {
    char byte;
    bool printable;
  } cases[] = {{'\x1f', false}, {' ', true},     {'~', true},  {'\x7f', false},
               {'\x80', false}, {'\xff', false}, {'\0', false}};
  for (size_t length : {1, 7, 16, 33, 70})
    for (size_t at = 0; at < length; ++at)
      for (const Case& c : cases) {
        std::string text(length, 'a');
        text[at] = c.byte;
        SCOPED_TRACE(testing::Message()
                     << "length " << length << " at " << at << " byte " << int(c.byte));
        EXPECT_EQ(printable_ascii(text), c.printable);
        EXPECT_EQ(is_printable_ascii(c.byte), c.printable);
        EXPECT_TRUE(contains_byte(text, c.byte));
        EXPECT_FALSE(contains_byte(text, 'b'));
      }
  EXPECT_TRUE(printable_ascii(""));
  EXPECT_FALSE(contains_byte("", 0));
}

}  // namespace
}  // namespace dv
