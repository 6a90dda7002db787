// What the single- and multi-column listing loops share.
#pragma once
#include <string>

#include "core/context.h"
#include "report/output.h"

namespace dv {

// True when two consecutive entries differ in the first `keys` sort keys
// (never when the first key is 0).
bool group_changed(Context& ctx, int a, int b, int keys = 1);
// The selection and analysis of a listing kind (3 to 6). 0 when files are
// selected.
int select_for_listing(Context& ctx, int kind);
// The blank lines at group changes: the default by the first sort key,
// asked on paper when `may_ask` (single-column kinds up to 3, and every
// multi-column kind its caller asks for); 0 for export. The default follows sort
// key `key` (covers with added keys: the second).
int ask_blank_lines(Context& ctx, const OutputTarget& out, bool may_ask, int key = 0);
// The header line and the column titles of a page after the left margin,
// each followed on paper by its blank lines; returns the lines they took.
int put_page_header(Context& ctx, OutputTarget& out, std::string_view header,
                    std::string_view titles);
// Starts a page of a single-column listing: the screen cleared, or on
// paper the spacing after the page before; then, with headers, the page
// header. Returns the lines the header took (0 without).
int start_page(Context& ctx, OutputTarget& out, bool first, int lines_on_page,
               std::string_view header, std::string_view titles);
// The spacing before a page header on paper: "Ready printer" when the
// printer pauses at page breaks, else (after the first page) a form feed
// or blank lines to the end of the page (multi-column pages: the bottom
// margin), then the top margin.
// A listing title naming the disk checked for backups (a %s in `format`).
std::string checked_disk_title(Context& ctx, const char* format);
// A count of up to 2 digits with the default shown under the cursor; an
// empty answer keeps the default.
long ask_count(Console& con, long def);
// Prints one entry after the left margin, polls the keyboard and checks
// the write: false when the listing is to end on an output error.
bool put_entry(Context& ctx, OutputTarget& out, const std::string& text);
void paper_spacing(Context& ctx, OutputTarget& out, bool first, int lines_on_page, bool columns);

}  // namespace dv
