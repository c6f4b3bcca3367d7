// ejscope audit: the arithmetic an inspector does on a tape, done by the
// program. The findings go to standard output as UTF-8 text, grouped by
// document with a summary per rule, or as one JSON object per line.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "audit/tape_audit.h"
#include "cli/archive_console.h"
#include "cli/commands.h"
#include "cli/tape_file.h"
#include "text/cp1251.h"

namespace {

// Exit statuses beside 0 (no error-level finding).
constexpr int exit_unreadable = 1;
// Returned when report.has_errors() is true; an unreadable tape ends the run before any audit and
// gives 1 instead.
constexpr int exit_errors_found = 4;

// from and to bound the DI range and stay empty when not given; since and until hold the typed
// "dd.mm.yy hh:mm" text, empty when absent.
struct audit_options {
  std::string tape;
  std::optional<std::int64_t> from, to;
  std::string since, until;
  bool json = false;
};

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Keys come in the order the --json help lists; a finding without a number gets a JSON null rather
// than a string.
std::string json_line(const ejscope::audit::finding& f) {
  using namespace ejscope::audit;
  return std::string("{\"rule\":") + json_string(rule_id(f.what)) +
         ",\"severity\":" + json_string(severity_name(rule_severity(f.what))) + ",\"di\":" + std::to_string(f.di) +
         ",\"kind\":" + json_string(kind_name(f.kind)) +
         ",\"number\":" + (f.number ? std::to_string(*f.number) : std::string("null")) +
         ",\"expected\":" + json_string(f.expected) + ",\"found\":" + json_string(f.found) +
         ",\"message\":" + json_string(f.message) + "}";
}

// "dd.mm.yy hh:mm" as the start of a TS text, YYYYMMDDhhmm.
std::string ts_minute(const std::string& option, const std::string& moment) {
  // Picks the digits out of the ISO text by position: "2024-03-05T09:07" becomes "202403050907".
  const std::string iso = ejscope::cli::iso_minute(option, moment);  // 20yy-mm-ddThh:mm
  return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2) + iso.substr(11, 2) + iso.substr(14, 2);
}

int run_audit(const audit_options& options) {
  ejscope::audit::audit_scope scope;
  scope.first_di = options.from;
  scope.last_di = options.to;
  // Converted before the tape is read and outside the try, so a bad moment throws
  // CLI::ValidationError out of this function rather than being reported as an unreadable tape.
  if (!options.since.empty()) scope.since = ts_minute("--since", options.since);
  if (!options.until.empty()) scope.until = ts_minute("--until", options.until);
  ejscope::audit::audit_report report;
  try {
    // The tape object returned by read_tape_file lives until the end of this statement, so its
    // view is used only inside audit_tape; any exception from reading or auditing becomes exit
    // status 1.
    report = ejscope::audit::audit_tape(ejscope::cli::read_tape_file(options.tape).view(), scope);
  } catch (const std::exception& error) {
    std::cerr << "ejscope audit: the tape " << options.tape
              << " cannot be read: " << ejscope::text::cp1251_to_utf8(error.what()) << "\n";
    return exit_unreadable;
  }
  if (options.json) {
    for (const auto& f : report.findings) std::cout << json_line(f) << '\n';
  } else {
    for (const auto& line : ejscope::audit::report_lines(report)) std::cout << line << '\n';
  }
  std::cout.flush();
  return report.has_errors() ? exit_errors_found : 0;
}

}  // namespace

void add_audit_command(CLI::App& app, int& exit_code) {
  // Held by shared_ptr because CLI11 writes into the members during parsing, after this function
  // returns, and the callback keeps the object alive.
  auto options = std::make_shared<audit_options>();
  CLI::App* command = app.add_subcommand(
      "audit",
      "Audit a tape file: document numbering, receipt totals, payments, taxes, and each Z-report against the "
      "receipts of its shift. Exit status: 0 no error-level finding; 4 at least one; 1 the tape could not be read.");
  command->add_option("tape", options->tape, "The tape: XML text in windows-1251 with the envelope <RQ V=\"1\">")
      ->required();
  auto* from = command->add_option("--from", options->from, "Report on the documents from this DI on");
  auto* to = command->add_option("--to", options->to, "Report on the documents up to this DI");
  auto* since = command->add_option("--since", options->since,
                                    "Report on the documents from this moment on, \"dd.mm.yy hh:mm\"");
  auto* until = command->add_option("--until", options->until, "Report on the documents up to this moment, \"dd.mm.yy hh:mm\"");
  // A DI range and a time range cannot be mixed; either bound of one kind may be given alone.
  from->excludes(since)->excludes(until);
  to->excludes(since)->excludes(until);
  command->add_flag("--json", options->json,
                    "One JSON object per finding per line, with the keys rule, severity, di, kind, number, "
                    "expected, found, message");
  command->callback([options, &exit_code] { exit_code = run_audit(*options); });
}
