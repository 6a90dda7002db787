// The main program's database commands: loading (and merging) a database
// file into the catalogue, and writing the catalogue back with its .BAK.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/dbformat.h"

namespace dv {

// "Get or merge database" (mode 0; also the start-up load) and "^G get
// database and CNF file" (mode 1, which reloads the configuration through
// apply_size_limits mode 3, and that loads the database again in mode 0).
// With disks in memory it first asks whether to merge. Uses and updates
// ctx.prog.db_file_name / db_name_given. A failed plain read leaves an
// empty catalogue with its root entry; a failed merge leaves the catalogue
// as it was. 0 when a file was read (repairs and warnings included), 1 when
// the command ended without one, 2 when a plain read with `keep` met an
// entry whose links it cannot keep without the entries it dropped (a
// member's archive long gone, or one the read repairs): the catalogue is
// left empty, and a read without the filter gives the whole answer.
int getdvx(Context& ctx, int mode, const LoadFilter& keep = {});

// "Write database to disk". The new file is written beside the old one under
// a temporary name, synced, and renamed over the database name in one step;
// the old file becomes the .BAK as a second link (or a copy) first, and the
// older .BAK is replaced only after the rename. So the name always holds a
// whole database, and a failed step leaves the previous files as they were.
// 0 when saved (`unsaved` cleared), 1 otherwise (`unsaved` kept).
// kDefaults (indexing from the shell) asks nothing: the file name is the
// one set, an existing database is written over.
enum class SaveQuestions { kAsk, kDefaults };
int save_database(Context& ctx, SaveQuestions questions = SaveQuestions::kAsk);

// Whether an edition (extended or not) loads a file of that variant; a
// file it does not is refused with "This database requires
// DIRVAULT/Extended". The one place where the editions differ on this.
bool edition_reads(DbVariant variant, bool extended);

// The variant a save writes: the ordinary one, and in the extended edition
// the large one once the catalogue holds more files, subdirectories or
// disks than the standard edition can load.
DbVariant save_variant(const Context& ctx);

// The database name with its extension replaced by ".BAK".
std::string backup_name(std::string_view db_name);

// The rescue file beside the database: its name with the extension ".SAV"
// (".SV$" for a database that has that extension itself).
std::string rescue_name(std::string_view db_name);
// The names a rescue may take, in order: rescue_name, then the same with
// .SA1 to .SA9 and .S10 to .S99 (for .SV$: .SV1 ...), never the database's.
std::vector<std::string> rescue_names(std::string_view db_name);

// When the catalogue holds unsaved data: writes it (without a disk still
// being indexed) to the rescue file the safe way, and says on standard
// error where it is or that it could not be written. 0 when written.
int write_rescue_file(Context& ctx);

// Makes a hang-up or termination signal end the program through the
// rescue, and an outside interrupt set the user-break flag at once.
void install_rescue(Context& ctx);

}  // namespace dv
