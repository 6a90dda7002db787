// What every content reader shares: the call it receives from the
// extraction table, the question before reading, opening the file, the
// member entries and comments it adds, the memory check and the message for
// a broken file; and (from core/bytes.h) the bounds-checked reads, seeks and
// little-endian fields: read_at_most, read_exact, seek_to, skip, le16, le32.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/catalog_add.h"
#include "core/context.h"
#include "extract/extract.h"
#include "platform/dirsearch.h"
#include "platform/files.h"

namespace dv {

// One reader call: the file just committed at `archive`, in the directory of
// `search_spec` ("A:\DOCS\*.*"), read with the row's setting (1 members and
// comments, 2 only comments).
struct ReaderCall {
  Context& ctx;
  std::string search_spec;
  std::string file_name;
  int setting = 1;
  int archive = 0;  // index of the archive's own entry
  // The file as the directory search found it: opened through it without
  // resolving the path again (null: open by path).
  const platform::FindData* found = nullptr;
  // The extended edition's options (never null once dispatched) and, for an
  // extended row, its name ("TAR.GZ"), which its messages use.
  const ExtractOptions* opts = nullptr;
  std::string_view kind;

  // The search pattern without its "*.*".
  std::string directory() const;
  // The full path of the file.
  std::string path() const { return directory() + file_name; }
};

using ReaderFn = int (*)(ReaderCall& call);

// 1 to skip the file (the user said N to "Extract file/comment info from
// ..."), 0 to read it. Asks only with "Query archive extraction" on.
int confirm_extract(Context& ctx, const std::string& file_name);

// Cleans `text` (n bytes), cuts it to the longest allowed comment and makes
// it the comment of entry `index`; an empty result stores nothing. Returns 0.
int attach_comment(Context& ctx, std::string_view text, int index);

// Opens the file of the call for binary reading; on failure writes
// "Unable to open " + path and returns 1.
int open_for_reading(ReaderCall& call, platform::DosFile& file);

// On a fresh line: the directory part, the file name and `message`.
void report_broken(ReaderCall& call, std::string_view message);

// Adds a member of the call's archive (see add_member in core/catalog_add.h:
// the name after the last path separator, split 8.3 at its first dot,
// upper-cased when asked; the date, time and uncompressed size; the member's
// comment, or with long names on a path or long name as member_long_name
// gives it). 0, or 1 when the table is full (alert given, abort flag set):
// the reader then stops.
int add_member(ReaderCall& call, std::string_view stored_name, bool upper, const FileStamp& stamp,
               std::string_view comment = {});

// With long names on, the comment a member gets from its stored name (code
// page 437) when that is a path or a long name: the whole stored name;
// else "". `lossy` tells that the name lost characters on the way to code
// page 437. A member's own comment always wins over this one.
std::string member_long_name(const ReaderCall& call, std::string_view stored, bool lossy);

// True (after the alert) when less than 4096 bytes of memory are left.
bool memory_low(ReaderCall& call);

}  // namespace dv
