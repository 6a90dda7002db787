// Start-up, outputs and exits shared by dvxsplit, dvmerge and idstamp.
#include "tools/tool.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "config/config_file.h"
#include "config/config_items.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/safe_save.h"
#include "platform/signal_cleanup.h"
#include "platform/terminal.h"

namespace dv {

void tool_start(Context& ctx, std::string_view banner) {
  Console& con = ctx.con;
  // Every setting starts at its default (the banner's colours and the
  // screen size included); they are set again before the configuration
  // file is read.
  set_config_defaults(ctx);
  con.scr.crit_action = ctx.prog.dos_version >= 300 ? 3 : 0;
  // The companion programs offer no file browser behind their prompts.
  con.prm.tab_popup = false;
  con.file_browser = nullptr;
  scr_apply_display(con, -1);
  con.listing = nullptr;
  scr_clear(con);
  std::string text(banner);
  text += "\n\n";
  text += kToolEdition;
  text += "\n\n";
  scr_puts(con, text);
  scr_show(con);
}

void tool_read_config(Context& ctx) {
  hold_banner(ctx.con);
  edit_macros(ctx.con, 0);
  set_config_defaults(ctx);
  getconf(ctx, 1);
}

void tool_extra_args(Context& ctx, std::string_view first_extra) {
  scr_puts_line(ctx.con, "Extra command line parameter(s) starting with " +
                             std::string(first_extra) + " ignored");
}

int tool_finish(Context& ctx, int status, std::string_view text) {
  Console& con = ctx.con;
  scr_restore(con);
  if (!text.empty()) scr_puts(con, text);
  scr_show(con);
  // The program's screen goes with the terminal's alternate screen: the
  // last words are written again where the shell will show them.
  if (con.os.device && !text.empty()) {
    con.os.device->suspend();
    con.os.device->write_stdout(text);
  }
  return status;
}

bool same_file(std::string_view a, std::string_view b) { return platform::same_dos_name(a, b); }

namespace {

// The tools read and write whole databases in one pass: a few large
// transfers instead of many small ones (three such buffers at most).
constexpr size_t kToolBuffer = 1 << 20;
// Output handed on is sent to the disk every few buffers.
constexpr size_t kToolWriteBehind = 4 * kToolBuffer;

}  // namespace

size_t tool_buffer_for(int64_t bytes) {
  // A small database needs no large buffer: its whole size, in steps of
  // 4 KiB, up to the large one.
  if (bytes < 0 || bytes >= static_cast<int64_t>(kToolBuffer)) return kToolBuffer;
  return static_cast<size_t>(bytes + 4096) & ~size_t{4095};
}

int tool_open_input(platform::Drives& drives, platform::DosFile& f, std::string_view name) {
  int rc = f.open(drives, name, platform::OpenMode::kRead);
  if (rc == platform::kOk) f.set_buffer_size(tool_buffer_for(f.size()));
  return rc;
}

ToolOutput::ToolOutput(platform::Drives& drives, std::string target)
    : drives_(drives), target_(std::move(target)) {}

ToolOutput::~ToolOutput() { discard(); }

int ToolOutput::open(int64_t expected) {
  // Never a file another run of ours is still writing, nor a user's: a
  // leftover is taken only when its run is gone.
  int rc =
      platform::create_temp(drives_, target_, platform::TempFamily::kTool, file_, lock_, temp_);
  if (rc != platform::kOk) return rc;
  file_.set_buffer_size(tool_buffer_for(expected));
  file_.set_write_behind(kToolWriteBehind);
  live_ = true;
  std::string host;
  if (drives_.resolve(temp_, host) == platform::kOk) removal_ = platform::remove_on_signal(host);
  return platform::kOk;
}

int ToolOutput::commit() {
  if (!live_) return platform::kInvalidHandle;
  if (file_.sync() != platform::kOk) {
    discard();
    return platform::kWriteFault;
  }
  if (file_.close() != platform::kOk) {
    discard();
    return platform::kWriteFault;
  }
  // A signal from here on leaves the file for a later run to clear rather
  // than remove a name that may already be the target's.
  platform::keep_on_signal(removal_);
  int rc = platform::dos_replace(drives_, temp_, target_);
  if (rc != platform::kOk) {
    discard();
    return rc;
  }
  live_ = false;
  lock_.reset();
  platform::dos_sync_dir(drives_, target_);
  platform::clear_temp_leftovers(drives_, target_);
  return platform::kOk;
}

void ToolOutput::discard() {
  if (!live_) return;
  platform::keep_on_signal(removal_);
  file_.close();
  platform::dos_delete(drives_, temp_);
  lock_.reset();
  live_ = false;
}

const char* tool_commit(ToolOutput& out) {
  int rc = out.commit();
  if (rc == platform::kOk) return nullptr;
  return rc == platform::kWriteFault ? "Error writing output file" : "Error closing output file";
}

std::string completed_name(std::string_view typed, std::string_view fallback) {
  return merge_file_name(typed, fallback, "");
}

int tool_main(int argc, char** argv, ToolRun run, const ToolInfo& info) {
  platform::Platform os;
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    os.process.write_stdout(std::string(info.name) + " 5.22 (" + info.release_date + ")\n");
    return 0;
  }
  if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    os.process.write_stdout(info.help);
    return 0;
  }
  std::string errors;
  os.drives.configure(os.env, &errors);
  if (!errors.empty()) {
    std::cerr << errors;
    if (errors.back() != '\n') std::cerr << '\n';
  }
  std::unique_ptr<platform::ConsoleDevice> device = platform::make_terminal_device();
  os.device = device.get();
  auto ctx = std::make_unique<Context>(os);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = run(*ctx, args);
  program_exit(ctx->con, status);
}

}  // namespace dv
