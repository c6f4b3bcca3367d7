#pragma once
// The archive on the command line: --archive FILE, --no-archive and
// --refetch, the [Archive] Path= key of ejscope.ini in the working folder
// (an empty value turns the archive off; without the key it is ejscope.db),
// and the archive's reports as UTF-8 lines on standard error.
#include <CLI/CLI.hpp>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "archive/tape_archive.h"
#include "retrieval/fetch_archive.h"

namespace ejscope::cli {

struct archive_options {
  std::string file;  // --archive; empty: the settings file's, else ejscope.db
  bool none = false;  // --no-archive
  bool refetch = false;
};

// --archive and --no-archive; --refetch too when with_refetch.
void add_archive_options(CLI::App& command, archive_options& options, bool with_refetch);

// The archive file to use, or none when it is turned off.
std::optional<std::string> archive_path(const archive_options& options);

// Opens the archive; on failure writes the message and that the command goes
// on without the archive, and gives null.
std::unique_ptr<tape_archive> open_archive_or_say(const archive_options& options, tape_archive::access mode,
                                                  std::ostream& err);

// The register a fetch talks to, from its typed identifier.
register_key typed_register(const std::string& id, const std::string& id_kind);

// Writes what storing a request's documents gave.
void report_archive_outcome(const archive_outcome& outcome, const std::string& path, std::ostream& err);

}  // namespace ejscope::cli

namespace ejscope::cli {

// "dd.mm.yy hh:mm" as "20yy-mm-ddThh:mm"; throws CLI::ValidationError naming the option.
std::string iso_minute(const std::string& option, const std::string& moment);

}  // namespace ejscope::cli
