// What the three companion programs share beyond the console and the
// configuration: their start-up, the "extra parameters" line, the names of
// the files they may write, the output written under a temporary name and
// renamed into place only when it is whole, and the way out.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "platform/files.h"
#include "platform/printf.h"

namespace dv {

inline constexpr const char* kToolEdition = "Standard version for most MS/PC-DOS machines";

// Display by detection, a clear screen, the banner line, an empty line and
// the edition; file-name prompts without the TAB popup.
void tool_start(Context& ctx, std::string_view banner);
// Holds the banner, makes the keyboard macros and reads the configuration
// file (defaults first).
void tool_read_config(Context& ctx);
// "Extra command line parameter(s) starting with ... ignored".
void tool_extra_args(Context& ctx, std::string_view first_extra);
// Restores the screen and leaves `text` (such as "** Done **") on the
// terminal after the program's own screen is gone. Returns `status`.
int tool_finish(Context& ctx, int status, std::string_view text);

// The same file under two names (case does not matter on DOS).
bool same_file(std::string_view a, std::string_view b);
// The message when an output would overwrite an input.
inline constexpr const char* kOutputIsInput = "Output file must not be an input file";

// Opens a database for reading with the tools' large buffer: kOk or a DOS
// error.
int tool_open_input(platform::Drives& drives, platform::DosFile& f, std::string_view name);

// The buffer for a database file of `bytes` (-1: unknown): no larger than
// the file needs, up to the tools' large buffer.
size_t tool_buffer_for(int64_t bytes);

// An output file that takes its name only when it is complete: written
// beside the target under a temporary name of ours (the first free one of
// DVTOOL.$$0 to DVTOOL.$$9, locked while the run lasts; a leftover of a run
// that is gone is taken over), and renamed over the target by commit.
// Until then the target is untouched; a failed or abandoned output, or
// one whose run SIGTERM or SIGHUP ends, leaves nothing behind.
class ToolOutput {
 public:
  ToolOutput(platform::Drives& drives, std::string target);
  ~ToolOutput();
  ToolOutput(const ToolOutput&) = delete;
  ToolOutput& operator=(const ToolOutput&) = delete;

  // Creates the temporary file for writing, with a buffer for about
  // `expected` bytes (-1: unknown, the large one) whose contents the disk
  // starts writing as they come, so that the sync in commit has little
  // left to wait for. kOk or a DOS error.
  int open(int64_t expected = -1);
  platform::DosFile& file() { return file_; }
  // Flushes, syncs, closes and renames the file over the target. kOk, or
  // kWriteFault when the data did not reach the disk, or the rename's error.
  int commit();
  // Removes the temporary file.
  void discard();
  const std::string& target() const { return target_; }

 private:
  platform::Drives& drives_;
  std::string target_;
  std::string temp_;
  platform::DosFile file_;
  std::unique_ptr<platform::FileLock> lock_;
  int removal_ = -1;  // the slot of remove_on_signal
  bool live_ = false;
};

// Commits `out`: nullptr when it took its name, else the message for why
// not ("Error writing output file" when the data did not reach the disk,
// "Error closing output file" when it could not take the name).
const char* tool_commit(ToolOutput& out);

// A name typed at a prompt whose field started with `fallback`: the parts
// left out are taken from it, as for a name on the command line.
std::string completed_name(std::string_view typed, std::string_view fallback);

// The executables' main: the terminal, the drives, a context, then `run`
// with the arguments after the program name; its result is the exit status.
// `--help` or `--version` as the first argument prints `info` to standard
// output and exits 0 before the terminal is touched.
using ToolRun = int (*)(Context& ctx, const std::vector<std::string>& args);
struct ToolInfo {
  const char* name;
  const char* release_date;
  const char* help;  // usage and options, ending with a newline
};
int tool_main(int argc, char** argv, ToolRun run, const ToolInfo& info);

}  // namespace dv
