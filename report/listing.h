// File listings: one entry of the SelectionList becomes a listing entry (a
// line of fixed columns that may continue on wrapped lines) or an export
// line; the single- and multi-column listing loops page them.
#pragma once
#include <string>
#include <string_view>

#include "core/context.h"
#include "report/output.h"

namespace dv {

// Listing kinds (list_files; list_columns uses 3 to 6 and 2 for covers).
enum ListingKind : int {
  kListFind = 0,
  kListQuickFind = 1,
  kListTextSearch = 2,
  kListSelect = 3,
  kListUnbacked = 4,
  kListDuplicates = 5,
  kListUnique = 6,
  kListCovers = 2,  // list_columns only: disk covers
};

// Byte 1 inside a listing entry: the start of a continuation line.
constexpr char kContinuation = 0x01;

// The listing text of file `index` (`previous`: the entry before it in the
// listing, or -1) for the page of `out`, with continuation marks. Returns
// the number of lines it takes. `line_width` is the page's (or column's).
int format_entry(Context& ctx, int line_width, int index, int previous, std::string& text);
// The export line of file `index`, without its line end.
std::string export_line(Context& ctx, const OutputTarget& out, int index, int previous);
// The same into `line` (cleared first), reusing its buffer.
void export_line(Context& ctx, const OutputTarget& out, int index, int previous, std::string& line);
// Appends one comment or category field of an export line: the separator,
// then the text, quoted when every string is or when it holds the
// separator or a double quote (which is doubled).
void export_text(const OutputTarget& out, std::string_view text, std::string& line);

// Appends a comment and a category (in the configured printing order, both
// always shown) to the one-line text of a volume line, wrapped as listing
// comments are. Returns the continuation lines added.
int append_texts(Context& ctx, int line_width, std::string& text, std::string_view comment,
                 std::string_view category);

// The fields width: the columns before the volume column.
int fields_width(const Settings& set);
// The page header text (database name, title, date, page number) and the
// column titles, as listings print them.
std::string header_text(Context& ctx, std::string_view title, int page, int width);
std::string column_titles(const Settings& set);
// A packed date as listings print it: "%2u-%.3s-%2u" in the 01-Jan-87
// style, else the numbers in the configured order joined by '/'; `first`
// is the width of the first number.
void append_dos_date(std::string& out, int style, uint16_t date, int first);

// The listings (commands 8, 23, 24). 0 when done, 1 when aborted or failed.
int list_files(Context& ctx, int kind);
int list_columns(Context& ctx, int kind);
// The part of list_files after the selection: asks for the destination and
// the blank lines, and prints the SelectionList as it stands. The find
// kinds (0 to 2) go to the screen without questions.
int print_selection(Context& ctx, int kind);
// Command 23: asks duplicate, unique or not backed up, then list_columns.
int list_analysis_columns(Context& ctx);

}  // namespace dv
