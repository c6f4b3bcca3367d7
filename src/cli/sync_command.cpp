// ejscope sync: brings the archive up to date with the register. Receipts
// of the period from the newest archived one (or --since) to now, then the
// Z-reports after the newest archived one (archive/sync_plan.h), each asked
// in chunks of numbers through the request by numbers of fetch, in the
// register's own mode; every chunk is one committed transaction, and the
// numbers the archive holds are never asked, so a sync killed at any moment
// is taken up by the next one where it stopped. Exit status: 0 up to date,
// 1 not connected, 2 the archive cannot be used or a request failed (the
// chunks before it are kept), 3 some documents came incomplete.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/sync_plan.h"
#include "cli/archive_console.h"
#include "cli/commands.h"
#include "cli/console_platform.h"
#include "cli/request_console.h"

namespace {

using ejscope::number_kind::receipt;
using ejscope::number_kind::z_report;

constexpr int exit_failed = 2;
constexpr int exit_incomplete = 3;

struct sync_options {
  ejscope::cli::connect_options connection;
  ejscope::cli::archive_options archive;
  std::string password = "418257";
  std::string since;  // "dd.mm.yy hh:mm"
  int chunk = 100;
};

const char* kind_words(ejscope::number_kind kind) { return kind == z_report ? "Z-report(s)" : "receipt(s)"; }

// "YYYY-MM-DDThh:mm" as the request window's "dd.mm.yy hh:mm".
std::string window_moment(const std::string& iso) {
  return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(2, 2) + " " + iso.substr(11, 5);
}

std::string window_now() {
  ejscope::system_clock clock;
  const std::tm now = clock.local_now();
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d", now.tm_mday, now.tm_mon + 1, now.tm_year % 100,
                now.tm_hour, now.tm_min);
  return text;
}

// Documents of each kind the archive holds for the register.
std::int64_t held_count(const ejscope::tape_archive& archive, const ejscope::register_key& key, ejscope::number_kind kind) {
  std::int64_t count = 0;
  for (const ejscope::kind_summary& k : archive.summaries(key))
    if (k.kind == kind) count += k.count;
  return count;
}

class sync_run {
 public:
  sync_run(ejscope::cli::console_request& request, ejscope::tape_archive& archive, ejscope::fetch_archive& lookup,
           ejscope::register_key key, int chunk)
      : request_(request), archive_(archive), lookup_(lookup), key_(std::move(key)), chunk_(chunk) {}

  // Asks [first, last] (to its end when last is none) in chunks; false when a request failed.
  bool numbers(ejscope::number_kind kind, std::int32_t first, std::optional<std::int32_t> last) {
    request_.view().set_document_type(kind == z_report ? 0 : 1);
    for (std::int64_t lo = first; !last || lo <= *last; lo += chunk_) {
      std::int64_t hi = lo + chunk_ - 1;
      if (last && hi > *last) hi = *last;
      if (hi > INT32_MAX) hi = INT32_MAX;
      const auto chunk_first = static_cast<std::int32_t>(lo), chunk_last = static_cast<std::int32_t>(hi);
      const std::size_t held_before = archive_.held_numbers(key_, kind, chunk_first, chunk_last).size();
      request_.view().set_number_texts(std::to_string(lo), std::to_string(hi));
      request_.logic().fetch_by_numbers();
      // The archive replaces the model between chunks: memory stays that of one chunk.
      request_.logic().empty_model();
      for (int n : request_.logic().incomplete()) (kind == z_report ? missing_z_ : missing_receipts_).push_back(n);
      const std::size_t held = archive_.held_numbers(key_, kind, chunk_first, chunk_last).size();
      // A chunk that brought nothing whole but incomplete documents: the link or the register is failing.
      const bool stalled = !request_.logic().incomplete().empty() && held == held_before;
      if (request_.logic().outcome() != ejscope::request_outcome::done || !lookup_.active() || stalled) {
        stopped_ = std::string(kind == z_report ? "Z-report" : "receipt") + " numbers " + std::to_string(lo) + ".." +
                   std::to_string(hi);
        return false;
      }
      // Walking upward, a chunk the register did not fill is its end.
      if (hi == INT32_MAX || (!last && static_cast<std::int64_t>(held) < hi - lo + 1)) break;
    }
    return true;
  }

  void report(std::ostream& err) const {
    if (!stopped_.empty())
      err << "ejscope sync: the request of " << stopped_
          << " failed; what came before it is archived, sync again to go on\n";
    for (const auto* missing : {&missing_receipts_, &missing_z_}) {
      if (missing->empty()) continue;
      err << "ejscope sync: could not get " << kind_words(missing == &missing_z_ ? z_report : receipt) << ':';
      for (int n : *missing) err << ' ' << n;
      err << '\n';
    }
  }

  bool incomplete() const { return !missing_receipts_.empty() || !missing_z_.empty(); }

 private:
  ejscope::cli::console_request& request_;
  ejscope::tape_archive& archive_;
  ejscope::fetch_archive& lookup_;
  ejscope::register_key key_;
  int chunk_;
  std::vector<int> missing_receipts_, missing_z_;
  std::string stopped_;
};

int run_sync(const sync_options& options) {
  const ejscope::register_key key = ejscope::cli::typed_register(options.connection.id, options.connection.id_kind);
  const std::optional<std::string> path = ejscope::cli::archive_path(options.archive);
  if (!path) {
    std::cerr << "ejscope sync: the archive is turned off ([Archive] Path= is empty); name one with --archive\n";
    return exit_failed;
  }
  std::unique_ptr<ejscope::tape_archive> archive;
  try {
    archive = ejscope::tape_archive::open(*path, ejscope::tape_archive::access::read_write);
  } catch (const ejscope::archive_error& e) {
    std::cerr << "ejscope sync: " << e.what() << "; nothing was asked of the register\n";
    return exit_failed;
  }
  const std::string typed = options.since.empty() ? std::string() : ejscope::cli::iso_minute("--since", options.since);
  const std::string since = ejscope::sync_receipts_since(*archive, key, typed);
  if (since.empty()) {
    std::cerr << "ejscope sync: " << *path << " holds no receipt of register " << options.connection.id
              << "; give --since \"dd.mm.yy hh:mm\" for the first sync\n";
    return exit_failed;
  }
  const std::int64_t receipts_before = held_count(*archive, key, receipt);
  const std::int64_t z_before = held_count(*archive, key, z_report);

  ejscope::cli::console_session session(options.connection, std::cerr, std::cin, false);
  if (!session.connect()) return session.finish(1);
  ejscope::cli::request_options request_options;
  request_options.password = options.password;
  request_options.type = "check";
  request_options.since = window_moment(since);
  request_options.until = window_now();
  ejscope::cli::console_request request(session, request_options, std::cerr);
  ejscope::fetch_archive lookup(archive.get(), key);
  lookup.set_report([&path](const ejscope::archive_outcome& outcome) {
    ejscope::cli::report_archive_outcome(outcome, *path, std::cerr);
  });
  request.logic().set_archive(&lookup);

  sync_run run(request, *archive, lookup, key, options.chunk);
  bool ok = true;
  if (request.logic().look_up_period_numbers()) {
    const int first = std::stoi(request.view().first_text());
    const int last = std::stoi(request.view().last_text());
    ok = run.numbers(receipt, first, last);
  } else {
    std::cerr << "ejscope sync: the register gave no receipt numbers from " << request_options.since << " to "
              << request_options.until << "\n";
  }
  if (ok) {
    const ejscope::z_number_plan z = ejscope::sync_z_numbers(*archive, key);
    if (!z.nothing()) ok = run.numbers(z_report, z.first, z.last);
  }
  std::cerr << "ejscope sync: added " << held_count(*archive, key, receipt) - receipts_before << " receipt(s) and "
            << held_count(*archive, key, z_report) - z_before << " Z-report(s) to " << *path << '\n';
  run.report(std::cerr);
  return session.finish(!ok ? exit_failed : run.incomplete() ? exit_incomplete : 0);
}

}  // namespace

void add_sync_command(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<sync_options>();
  CLI::App* command = app.add_subcommand("sync", "bring the archive up to date with the register");
  command->footer(
      "The receipts from the newest archived one (or --since) to now and the Z-reports after the newest archived "
      "one are asked, only the numbers the archive lacks, in chunks each archived as it comes: a sync stopped at "
      "any moment is taken up by the next one. Exit status: 0 up to date, 1 not connected, 2 the archive cannot "
      "be used or a request failed, 3 some documents came incomplete (named on stderr)");
  ejscope::cli::add_connect_options(*command, options->connection);
  command->add_option("--password", options->password, "access password of the register (default 418257)");
  command->add_option("--since", options->since,
                      "start of the receipts' period, \"dd.mm.yy hh:mm\" (needed for the first sync of a register; "
                      "later ones start at the newest archived receipt)");
  command->add_option("--chunk", options->chunk, "numbers asked and archived together (default 100)")
      ->check(CLI::Range(1, 100000));
  ejscope::cli::add_archive_options(*command, options->archive, false);
  command->callback([options, &exit_code] { exit_code = run_sync(*options); });
}
