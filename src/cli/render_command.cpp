// ejscope render: the offline viewer. One request by numbers over a fresh
// model: the tape file is walked, its documents sorted by DI, and the typed
// range rendered, to standard output (UTF-8) or to a file in the save format.
// With --archive the tape is the one a fetch of those documents would have
// assembled, built from the archive (by numbers, or by dates unsorted as a
// request by dates is).
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive/archived_tape.h"
#include "cli/archive_console.h"
#include "cli/commands.h"
#include "cli/display_output.h"
#include "cli/tape_file.h"
#include "tape/tape_walker.h"
#include "render/display_file.h"
#include "render/render_error.h"
#include "render/render_pass.h"
#include "render/tape_rendering.h"
#include "render/text_rules.h"
#include "text/cp1251.h"

namespace {

// The callback rejects more --header values than this before any rendering starts.
constexpr int max_header_lines = 9;

// Exit statuses beside 0 (every document rendered).
constexpr int exit_failed = 1;            // the tape or the range could not be processed
// Set only when render_tape reports a positive count of early-stopped documents and no exception
// escaped the render; a later failure to save still turns the status into exit_failed.
constexpr int exit_document_errors = 2;   // some documents stopped early; see the error log

// Filled by CLI11 from the render subcommand; from and to stay text until std::stoi (archive) or
// the windows-1251 conversion (render), so a non-integer number surfaces as an exception inside
// run_render. The callback enforces which of tape, archive, the number pair and the date pair may
// appear together.
struct render_options {
  std::string tape;
  std::string type;
  std::string from, to;
  std::vector<std::string> headers;
  bool show_quantity_form = false;
  std::string output;
  std::string error_log = "error.log";
  std::string archive;  // render from this archive instead of a tape file
  std::string fn;
  std::string since, until;
};

// The lines a request appends when its tape cannot be processed.
void append_failure_lines(ejscope::display_lines& display) {
  // Appended after any lines already in the display when the failure was caught.
  display.append(ejscope::win("Непредвиденный сбой в структуре получаемой информации!"));
  display.append(ejscope::win("Попробуйте выбрать другой диапазон номеров или дат!"));
}

// Where the documents come from: the tape file, or the archive.
struct render_source {
  // Moved into render_tape, so it is spent once the render has started.
  ejscope::tape_text tape;
  std::string from, to;  // UTF-8 integer texts
  // True for a tape file; with an archive it takes the request's own choice, so a request by
  // period renders unsorted.
  bool sort = true;
  std::string where;     // the tape file or the archive, for messages
  // Empty for a tape file; run_render adopts it only when no --header was given.
  std::optional<ejscope::register_header> header;  // the archive's, when no --header is given
};

// An empty --since selects the request by numbers, where --from and --to pass through as typed.
// For a period, the range handed to the render is the request's own first and last number:
// documents spanning 120..135 render as from "120" to "135". A non-integer --from or --to makes
// std::stoi throw, which run_render catches as std::exception.
render_source archive_source(const render_options& options, int document_type) {
  const auto archive = ejscope::tape_archive::open(options.archive, ejscope::tape_archive::access::read_only);
  const ejscope::register_key key{options.fn, ""};
  const ejscope::archived_request request =
      options.since.empty()
          ? ejscope::archived_by_numbers(*archive, key, document_type, std::stoi(options.from), std::stoi(options.to))
          : ejscope::archived_by_period(*archive, key, ejscope::cli::iso_minute("--since", options.since),
                                        ejscope::cli::iso_minute("--until", options.until));
  render_source source;
  source.tape = ejscope::archived_tape_text(request.documents);
  source.from = options.since.empty() ? options.from : std::to_string(request.first);
  source.to = options.since.empty() ? options.to : std::to_string(request.last);
  source.sort = request.sort;
  source.where = options.archive;
  // Looked up under the same key as the documents, so the header lines belong to that register.
  source.header = archive->header(key);
  return source;
}

// A writer that cannot be created yields null instead of an exception; run_render then falls back
// to save_display after the render, which reports the error. Only std::runtime_error is absorbed
// here.
std::unique_ptr<ejscope::display_file_writer> open_output(const std::string& path) {
  try {
    return std::make_unique<ejscope::display_file_writer>(path);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

// Builds the settings, obtains the tape, renders the range, then prints or saves the lines. Render
// failures become a status plus the failure lines; the display is still printed or saved in every
// case.
int run_render(const render_options& options) {
  // The --type check admits just these four keys, so at() below cannot throw.
  static const std::map<std::string, int> types = {
      {"z", ejscope::document_types::z_report},
      {"check", ejscope::document_types::receipt},
      {"both", ejscope::document_types::check_and_z},
      {"service", ejscope::document_types::cash_in_out},
  };
  ejscope::render_settings settings;
  settings.document_type = types.at(options.type);
  settings.show_quantity_form = options.show_quantity_form;
  settings.error_log_path = options.error_log;
  // Each header arrives as UTF-8 and is converted to windows-1251 before it enters the settings.
  for (const auto& header : options.headers) settings.header.lines.push_back(ejscope::text::utf8_to_cp1251(header));
  // The index of the last header line: three --header values give 2; with none it is 0 over an
  // empty list.
  settings.header.last = options.headers.empty() ? 0 : static_cast<int>(options.headers.size()) - 1;

  ejscope::display_lines display;
  int status = 0;
  // Preset for a tape file so the walk_error message can name source.where.
  render_source source{{}, options.from, options.to, true, options.tape, std::nullopt};
  // The output file is written as the lines come, once the tape is read (it
  // may be the tape's own file); one that cannot be created is told of when
  // the lines are saved, after the render, as a display held whole.
  std::unique_ptr<ejscope::display_file_writer> output;
  try {
    if (options.archive.empty()) {
      source.tape = ejscope::cli::read_tape_file(options.tape);
    } else {
      // Replaces every field of the preset, including sort and where.
      source = archive_source(options, settings.document_type);
      // An explicit --header always wins over the archived header, even when it has fewer lines.
      if (options.headers.empty() && source.header) settings.header = *source.header;
    }
    if (!options.output.empty()) output = open_output(options.output);
    // Both range ends are converted to windows-1251 for the render. With no writer, output.get()
    // is null and the lines gather only in display. The return value counts documents that stopped
    // early.
    const int failed = ejscope::render_tape(std::move(source.tape), settings, ejscope::text::utf8_to_cp1251(source.from),
                                            ejscope::text::utf8_to_cp1251(source.to), display, source.sort,
                                            output.get());
    if (failed > 0) {
      std::cerr << "ejscope render: " << failed << " document(s) stopped early; the last message is in "
                << options.error_log << "\n";
      status = exit_document_errors;
    }
  } catch (const ejscope::walk_error& error) {
    append_failure_lines(display);
    std::cerr << "ejscope render: the tape " << source.where
              << " cannot be walked: " << ejscope::text::cp1251_to_utf8(error.what()) << "\n";
    status = exit_failed;
  } catch (const ejscope::render_error& error) {
    append_failure_lines(display);
    // The range is quoted as the user typed it, even when an archived period supplied the numbers
    // actually rendered.
    std::cerr << "ejscope render: --from " << options.from << " --to " << options.to
              << ": " << ejscope::text::cp1251_to_utf8(error.what()) << "\n";
    status = exit_failed;
  } catch (const std::exception& error) {
    append_failure_lines(display);
    std::cerr << "ejscope render: " << ejscope::text::cp1251_to_utf8(error.what()) << "\n";
    status = exit_failed;
  }

  // Without --output the status from the render is returned unchanged after printing.
  if (options.output.empty()) {
    ejscope::cli::print_display(display);
    return status;
  }
  try {
    // A writer that exists receives the remaining display and is closed. Without one, save_display
    // writes the whole display and throws if the file still cannot be created.
    if (output) {
      output->take(display);
      output->close();
    } else {
      ejscope::save_display(display, options.output);
    }
  } catch (const std::exception& error) {
    std::cerr << "ejscope render: " << error.what() << "\n";
    // A save failure overrides any earlier status, including exit_document_errors.
    return exit_failed;
  }
  return status;
}

}  // namespace

// The options live in a shared_ptr so the callback, which runs during parsing after this function
// has returned, still owns them.
void add_render_command(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<render_options>();
  CLI::App* command = app.add_subcommand(
      "render",
      "Render documents of a tape file (such as temp.xml) offline: the tape is walked into a fresh model, its "
      "documents are sorted by DI and the range --from..--to is laid out as 40-column text. Exit status: 0 all "
      "documents rendered; 1 the tape could not be read or walked, or a number is not an integer (the output "
      "then holds the two failure lines of a request); 2 some documents stopped early (their partial lines "
      "are kept and the last message is in the error log).");
  command->add_option("tape", options->tape,
                      "The tape: XML text in windows-1251 with the envelope <RQ V=\"1\"> (not with --archive)");
  command->add_option("--archive", options->archive,
                      "Render from this archive instead of a tape file: the documents a fetch of the range (or "
                      "the period) would bring, byte for byte the same rendering; the register's header lines "
                      "archived with them are used unless --header is given");
  command->add_option("--fn", options->fn, "With --archive: the register's fiscal number");
  command->add_option("--since", options->since, "With --archive, instead of --from/--to: start of the period, \"dd.mm.yy hh:mm\"");
  command->add_option("--until", options->until, "With --archive: end of the period, \"dd.mm.yy hh:mm\"");
  command
      ->add_option("--type", options->type,
                   "Document type: z (\"Z-отчет\", the numbers are Z-report numbers), check (\"Чек\"), both "
                   "(\"Чек+Z-отчет\"), service (\"Внес./Изъят.\", service receipts); for all but z the numbers "
                   "are receipt numbers")
      ->required()
      ->check(CLI::IsMember({"z", "check", "both", "service"}));
  command->add_option("--from", options->from, "First number of the range (an integer text)");
  command->add_option("--to", options->to, "Last number of the range (an integer text)");
  // allow_extra_args(false) limits each --header to one value, and take_all keeps every
  // occurrence, in order.
  command
      ->add_option("--header", options->headers,
                   "A header line of the register (UTF-8; repeat for up to nine lines, in order). Receipts print "
                   "all of them, Z-reports all but the last; with fewer than two lines the fixed header is "
                   "printed")
      ->allow_extra_args(false)
      ->take_all();
  command->add_flag("--colvo", options->show_quantity_form,
                    "Write sale lines without quantity in the \" 1.000 X\" form");
  command->add_option("-o,--output", options->output,
                      "Save the lines to this file (windows-1251, CR LF after every line) instead of printing "
                      "them as UTF-8");
  command->add_option("--error-log", options->error_log,
                      "The file that receives the message of the last document that stopped early")
      ->capture_default_str();
  command->callback([options, command, &exit_code] {
    // A pair counts only when both halves were given; a lone --from or --since is therefore
    // rejected below.
    const bool by_numbers = command->count("--from") > 0 && command->count("--to") > 0;
    const bool by_dates = command->count("--since") > 0 && command->count("--until") > 0;
    // Exactly one source: neither or both is an error.
    if (options->archive.empty() == options->tape.empty())
      throw CLI::ValidationError("tape", "give either a tape file or --archive FILE");
    // A tape file needs both --from and --to, with no dates and no --fn. An archive needs exactly
    // one complete pair: with only --from given, both flags are false, they compare equal, and the
    // command is rejected.
    if (options->archive.empty() ? !by_numbers || by_dates || !options->fn.empty() : by_numbers == by_dates)
      throw CLI::ValidationError("--from", options->archive.empty()
                                               ? "a tape file is rendered by --from and --to"
                                               : "give --fn and either --from/--to or --since/--until");
    if (!options->archive.empty() && options->fn.empty()) throw CLI::ValidationError("--fn", "--archive needs --fn");
    if (options->headers.size() > max_header_lines) {
      throw CLI::ValidationError("--header", "the register holds at most nine header lines");
    }
    // A ValidationError thrown above never reaches here; CLI11_PARSE turns it into the process
    // exit instead.
    exit_code = run_render(*options);
  });
}
