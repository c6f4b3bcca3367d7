// ejscope: the command line. Each subcommand lives in its own file as
// add_<name>_command(CLI::App&, int& exit_code) and is registered here; its
// callback sets the process exit status.
#include <CLI/CLI.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <string>

#include "cli/commands.h"
#include "project_version.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Blocks of a megabyte or more (the tape, the display) always come from
  // mmap and go back to it. glibc would otherwise raise this threshold after
  // the first such block is freed and put the next on the heap, where freeing
  // it coalesces every small chunk the freed model left: a tenth of a render.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  CLI::App app{"ejscope: reads the electronic control tape of fiscal cash registers through a remote-access gateway"};
  app.set_version_flag("--version", std::string("ejscope ") + ejscope::project_version);
  app.require_subcommand(1);
  int exit_code = 0;
  // Subcommands register below, one line each.
  add_identify_command(app, exit_code);
  add_render_command(app, exit_code);
  add_fetch_command(app, exit_code);
  add_numbers_command(app, exit_code);
  add_print_command(app, exit_code);
  add_sync_command(app, exit_code);
  add_archive_command(app, exit_code);
  add_export_command(app, exit_code);
  add_audit_command(app, exit_code);
  CLI11_PARSE(app, argc, argv);
  return exit_code;
}
