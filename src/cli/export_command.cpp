// ejscope export: archived documents of one register as CSV or JSON lines,
// without a register. The range is optional: --from/--to are receipt numbers
// (Z-report numbers for --what z), --since/--until dates; without one every
// archived document of the register is exported. Exit status: 0 written,
// 1 the archive cannot be read or the output cannot be written.
#include <algorithm>
#include <climits>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/export_format.h"
#include "archive/export_rows.h"
#include "archive/tape_archive.h"
#include "cli/archive_console.h"
#include "cli/commands.h"

namespace {

using ejscope::archive_document;
using ejscope::number_kind::receipt;
using ejscope::number_kind::z_report;

// from and to are read only when --from was given; since and until are typed moments passed to
// iso_minute.
struct export_options {
  std::string archive;
  std::string fn;
  std::string format = "csv";
  std::string what = "documents";
  int from = 0, to = 0;
  std::string since, until;
  std::string output;
};

// The documents of the kinds `what` reads, ordered by their place on the tape.
std::vector<archive_document> selected(const ejscope::tape_archive& archive, const export_options& options,
                                       ejscope::export_what what, bool by_numbers) {
  // The fiscal number fills the first field; the second stays empty.
  const ejscope::register_key key{options.fn, ""};
  std::vector<ejscope::number_kind> kinds;
  // Kinds read: receipts for every --what but z, and Z-reports for z and for documents when no
  // number range was given.
  if (what != ejscope::export_what::z) kinds.push_back(receipt);
  // By numbers, the documents are receipts but for --what z: the two kinds' numbers are different numbers.
  if (what == ejscope::export_what::z || (what == ejscope::export_what::documents && !by_numbers))
    kinds.push_back(z_report);
  std::vector<archive_document> out;
  for (const ejscope::number_kind kind : kinds) {
    std::vector<archive_document> part;
    // A period uses since and until; otherwise the bounds are the given number range or the whole
    // int32 range, which takes every archived document of the kind.
    if (!options.since.empty()) {
      part = archive.documents_in_period(key, kind, ejscope::cli::iso_minute("--since", options.since),
                                         ejscope::cli::iso_minute("--until", options.until));
    } else {
      part = archive.documents(key, kind, by_numbers ? options.from : INT32_MIN, by_numbers ? options.to : INT32_MAX);
    }
    out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  }
  // The kinds are read one after the other, so sorting by DI interleaves them as on the tape;
  // stable_sort keeps receipts ahead of Z-reports with the same DI.
  std::stable_sort(out.begin(), out.end(),
                   [](const archive_document& a, const archive_document& b) { return a.di < b.di; });
  return out;
}

int run_export(const export_options& options, bool by_numbers) {
  static const std::map<std::string, ejscope::export_what> whats = {
      {"documents", ejscope::export_what::documents},
      {"lines", ejscope::export_what::lines},
      {"payments", ejscope::export_what::payments},
      {"z", ejscope::export_what::z},
  };
  // The --what check admits only these four keys, so at() always finds the value.
  const ejscope::export_what what = whats.at(options.what);
  // Anything but "json" is CSV; the --format check admits only the two.
  const ejscope::export_format format = options.format == "json" ? ejscope::export_format::json
                                                                 : ejscope::export_format::csv;
  // none is false and --archive may be empty, so no path can only come from an empty [Archive]
  // Path= in the settings file; export offers no --no-archive.
  const std::optional<std::string> path = ejscope::cli::archive_path({options.archive, false, false});
  if (!path) {
    std::cerr << "ejscope export: the archive is turned off ([Archive] Path= is empty); name one with --archive\n";
    return 1;
  }
  std::vector<archive_document> documents;
  try {
    // The archive object is released at the end of the try block, after selected has returned its
    // vector of documents.
    const auto archive = ejscope::tape_archive::open(*path, ejscope::tape_archive::access::read_only);
    documents = selected(*archive, options, what, by_numbers);
  } catch (const ejscope::archive_error& e) {
    std::cerr << "ejscope export: " << e.what() << '\n';
    return 1;
  }
  std::ofstream file;
  if (!options.output.empty()) {
    // Binary mode writes the CR LF of the CSV rows unchanged; trunc replaces an existing file.
    file.open(options.output, std::ios::binary | std::ios::trunc);
    if (!file) {
      std::cerr << "ejscope export: cannot write " << options.output << '\n';
      return 1;
    }
  }
  std::ostream& out = options.output.empty() ? std::cout : file;
  const std::vector<std::string> columns = ejscope::export_columns(what);
  ejscope::write_export_header(columns, format, out);
  std::vector<std::vector<ejscope::export_field>> rows;
  for (const archive_document& doc : documents) {
    // One vector of rows is reused: cleared per document, since append_export_rows adds to it and
    // a document can give several rows, one per sale line or payment.
    rows.clear();
    ejscope::append_export_rows(doc, what, rows);
    for (const auto& row : rows) ejscope::write_export_row(columns, row, format, out);
  }
  // A failed write anywhere sets the stream state, so one check after flushing covers the header
  // and every row.
  out.flush();
  if (!out) {
    std::cerr << "ejscope export: cannot write " << (options.output.empty() ? "the standard output" : options.output)
              << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

// The options live in a shared_ptr the callback keeps, since CLI11 fills them during parsing after
// this function has returned.
void add_export_command(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<export_options>();
  CLI::App* command = app.add_subcommand(
      "export", "write archived documents of one register as CSV or JSON lines, without a register");
  command->footer(
      "CSV after RFC 4180 (UTF-8, a header row, CR LF) or JSON lines. Amounts are decimals with two places, "
      "quantities with three, dates ISO 8601 (YYYY-MM-DDThh:mm:ss). What one row is, per --what:\n"
      "  documents  one document (receipt or Z-report; by numbers: receipts): fiscal_number, factory_number, kind, "
      "number, di, datetime, type, sum\n"
      "  lines      one sale line of a receipt: fiscal_number, factory_number, receipt, datetime, type, line, code, "
      "barcode, name, quantity, price, sum, tax\n"
      "  payments   one payment of a receipt: fiscal_number, factory_number, receipt, datetime, type, line, form, "
      "name, sum\n"
      "  z          one Z-report: fiscal_number, factory_number, z_report, datetime, sales, returns, receipts, "
      "return_receipts\n"
      "Exit status: 0 written, 1 the archive cannot be read or the output cannot be written");
  command->add_option("--archive", options->archive,
                      "the archive file (default: [Archive] Path= of ejscope.ini, else ejscope.db)");
  command->add_option("--fn", options->fn, "the register's fiscal number")->required();
  command->add_option("--format", options->format, "csv (default) or json (JSON lines)")
      ->check(CLI::IsMember({"csv", "json"}));
  command->add_option("--what", options->what, "documents (default), lines, payments or z: what one row is")
      ->check(CLI::IsMember({"documents", "lines", "payments", "z"}));
  auto* from = command->add_option("--from", options->from,
                                   "first number: a receipt number (a Z-report number for --what z); without a "
                                   "range every archived document is exported");
  auto* to = command->add_option("--to", options->to, "last number");
  auto* since = command->add_option("--since", options->since, "start of the period, \"dd.mm.yy hh:mm\"");
  auto* until = command->add_option("--until", options->until, "end of the period, \"dd.mm.yy hh:mm\"");
  // Each bound needs its partner and numbers exclude a period, so a range is either two numbers,
  // two moments or absent.
  from->needs(to);
  to->needs(from);
  since->needs(until);
  until->needs(since);
  from->excludes(since);
  since->excludes(from);
  command->add_option("-o,--output", options->output, "write here instead of the standard output");
  // --from is detected by its count, because its value stays 0 both when absent and when given as
  // 0; --to needs --from, so this alone tells whether a number range was given.
  command->callback([options, command, &exit_code] { exit_code = run_export(*options, command->count("--from") > 0); });
}
