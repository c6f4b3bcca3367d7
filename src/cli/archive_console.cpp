/*
 * Ties the archive to the command line: it registers the archive flags, decides which archive file
 * a command uses and opens it. The file is --archive, else the settings file's path, with
 * --no-archive or an empty path meaning none, and a failure to open becomes a warning and a null
 * archive. After a request, report_archive_outcome writes what storing its documents gave to the
 * error stream. iso_minute turns the typed moments of --since and --until into ISO minutes.
 */
#include "cli/archive_console.h"

#include <cstdio>
#include <ostream>

#include "window/settings.h"
#include "link/settings_file.h"
#include "retrieval/period.h"

namespace ejscope::cli {

namespace {

const char* kind_name(number_kind kind) { return kind == number_kind::z_report ? "Z-report" : "receipt"; }

}  // namespace

void add_archive_options(CLI::App& command, archive_options& options, bool with_refetch) {
  auto* file = command.add_option("--archive", options.file,
                                  "the archive file (default: [Archive] Path= of ejscope.ini, else ejscope.db; "
                                  "an empty Path= turns the archive off)");
  auto* none = command.add_flag("--no-archive", options.none, "neither consult nor fill the archive");
  // --archive and --no-archive cannot be given together, so archive_path never has to choose
  // between them.
  none->excludes(file);
  if (with_refetch)
    command.add_flag("--refetch", options.refetch,
                     "ask the register for every number, also those the archive holds, and archive what came "
                     "(a changed document is kept beside the archived one and reported)");
}

std::optional<std::string> archive_path(const archive_options& options) {
  // Precedence: --no-archive, then an explicit --archive, then the settings file, whose empty
  // result also means no archive.
  if (options.none) return std::nullopt;
  if (!options.file.empty()) return options.file;
  const std::string path = read_archive_path(settings_file(settings_file_name));
  if (path.empty()) return std::nullopt;
  return path;
}

std::unique_ptr<tape_archive> open_archive_or_say(const archive_options& options, tape_archive::access mode,
                                                  std::ostream& err) {
  const std::optional<std::string> path = archive_path(options);
  if (!path) return nullptr;
  try {
    return tape_archive::open(*path, mode);
  } catch (const archive_error& e) {
    err << "ejscope: " << e.what() << "; going on without the archive\n";
    return nullptr;
  }
}

register_key typed_register(const std::string& id, const std::string& id_kind) {
  // Any kind other than "dev" is taken as a fiscal number and fills the first field, the one
  // export fills with --fn.
  if (id_kind == "dev") return {"", id};
  return {id, ""};
}

void report_archive_outcome(const archive_outcome& outcome, const std::string& path, std::ostream& err) {
  // A failure is the only report written: the unreadable documents, conflicts and added count are
  // then left out.
  if (!outcome.failure.empty()) {
    err << "ejscope: " << outcome.failure << "; nothing of this request was archived, going on without the archive\n";
    return;
  }
  for (const std::string& problem : outcome.unreadable)
    err << "ejscope: a document shown was not archived: " << problem << '\n';
  for (const archive_conflict& c : outcome.stored.conflicts)
    err << "ejscope: " << kind_name(c.kind) << ' ' << c.number << " of register " << c.fiscal_number << '/'
        << c.factory_number << " came with a text other than the archived one; both are kept in " << path << '\n';
  if (outcome.stored.added > 0) err << "ejscope: archived " << outcome.stored.added << " new document(s) in " << path << '\n';
}

}  // namespace ejscope::cli

namespace ejscope::cli {

std::string iso_minute(const std::string& option, const std::string& moment) {
  const std::size_t blank = moment.find(' ');
  std::string time = blank == std::string::npos ? std::string() : moment.substr(blank + 1);
  // A one-digit hour such as "9:07" gets a leading space so it has five characters like "09:07"; a
  // moment without a blank leaves time empty and reads the whole text as the date.
  if (time.size() == 4 && time[1] == ':') time = " " + time;
  try {
    const short_date d = short_date::read(moment.substr(0, blank));
    const time_e t = time_e::read(time);
    char text[32];
    // For "05.03.24 09:07" this writes "2024-03-05T09:07"; the century is always 20.
    std::snprintf(text, sizeof text, "20%02d-%02d-%02dT%02d:%02d", d.year, d.month, d.day, t.hours, t.minutes);
    return text;
  } catch (const period_error&) {
    throw CLI::ValidationError(option, "\"" + moment + "\" is not a date and time dd.mm.yy hh:mm");
  }
}

}  // namespace ejscope::cli
