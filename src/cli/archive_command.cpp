// ejscope archive list: what the archive holds, without a register. Per
// register (fiscal number / factory number) and kind: the count, the first
// and last number with their dates and the gaps in the numbering (numbers
// never fetched, or missing on the register). Exit status: 0 listed, 1 the
// archive cannot be read.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/tape_archive.h"
#include "cli/archive_console.h"
#include "cli/commands.h"

namespace {

// Filled while parsing: an archive path, if given, and a fiscal number to filter by, empty for
// all.
struct list_options {
  std::string archive;
  std::string fn;
};

// Runs print as their bounds: {3,3} and {7,9} give "3, 7..9".
std::string gaps_text(const std::vector<ejscope::number_run>& gaps) {
  if (gaps.empty()) return "none";
  std::string out;
  for (const ejscope::number_run& g : gaps) {
    if (!out.empty()) out += ", ";
    out += std::to_string(g.first);
    if (g.last != g.first) out += ".." + std::to_string(g.last);
  }
  return out;
}

void print_summaries(const std::vector<ejscope::kind_summary>& list, std::ostream& out) {
  const ejscope::kind_summary* previous = nullptr;
  for (const ejscope::kind_summary& k : list) {
    // A register header is printed whenever the fiscal or factory number changes from the previous
    // entry, so a register's kinds share one header only when listed next to each other.
    if (previous == nullptr || previous->fiscal_number != k.fiscal_number ||
        previous->factory_number != k.factory_number)
      out << "register " << k.fiscal_number << " / " << k.factory_number << '\n';
    previous = &k;
    out << "  " << (k.kind == ejscope::number_kind::z_report ? "Z-reports" : "receipts") << ": " << k.count
        << ", numbers " << k.first_number << ".." << k.last_number << ", dates " << k.first_moment << " .. "
        << k.last_moment << ", gaps: " << gaps_text(k.gaps);
    if (k.conflicts > 0) out << ", " << k.conflicts << " changed text(s) kept beside the first";
    out << '\n';
  }
}

int run_list(const list_options& options) {
  const std::optional<std::string> path = ejscope::cli::archive_path({options.archive, false, false});
  // An empty path means the archive is turned off, which is a failure for listing.
  if (!path) {
    std::cerr << "ejscope archive: the archive is turned off ([Archive] Path= is empty); name one with --archive\n";
    return 1;
  }
  try {
    const auto archive = ejscope::tape_archive::open(*path, ejscope::tape_archive::access::read_only);
    const std::vector<ejscope::kind_summary> list = archive->summaries({options.fn, ""});
    // An empty list is reported, not treated as an error, and exits 0.
    if (list.empty()) {
      std::cout << (options.fn.empty() ? "the archive holds no documents\n"
                                       : "the archive holds no documents of register " + options.fn + "\n");
      return 0;
    }
    print_summaries(list, std::cout);
  } catch (const ejscope::archive_error& e) {
    std::cerr << "ejscope archive: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

void add_archive_command(CLI::App& app, int& exit_code) {
  CLI::App* command = app.add_subcommand("archive", "read the tape archive without a register");
  // One subcommand is required, so "archive" alone is rejected.
  command->require_subcommand(1);
  // The options live in a shared_ptr that the callback captures, because the callback runs after
  // this function returns. exit_code is captured by reference and must outlive parsing.
  auto options = std::make_shared<list_options>();
  CLI::App* list = command->add_subcommand(
      "list",
      "per register and kind (receipts, Z-reports): the count, the first and last number and date, and the gaps "
      "in the numbering (numbers never fetched, or missing on the register). Exit status: 0 listed, 1 the "
      "archive cannot be read");
  list->add_option("--archive", options->archive,
                   "the archive file (default: [Archive] Path= of ejscope.ini, else ejscope.db)");
  list->add_option("--fn", options->fn, "only the register of this fiscal number");
  list->callback([options, &exit_code] { exit_code = run_list(*options); });
}
