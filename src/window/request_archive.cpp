/*
 * Connects the request window to an archive file for whichever register is attached. attach opens
 * the archive at most once per run, from the path in the settings file taken relative to that
 * file's folder, then builds a new fetch_archive lookup keyed by the register, routes its outcomes
 * to report and hands it to the window. detach takes the lookup back, while count and report work
 * from the shared archive_ and key_.
 */
#include "window/request_archive.h"

#include <vector>

#include "link/settings_file.h"
#include "text/cp1251.h"
#include "window/settings.h"

namespace ejscope {

void request_archive::attach(journal_window& requests, const std::filesystem::path& settings_path,
                             const std::string& identifier, int id_kind_index) {
  // Only the first attach tries the open. After a failed open archive_ stays null, and later
  // attaches still build a lookup over that null archive.
  if (!tried_) {
    tried_ = true;
    const std::string path = read_archive_path(settings_file(settings_path));
    if (!path.empty()) {
      try {
        archive_ = tape_archive::open(settings_path.parent_path() / path, tape_archive::access::read_write);
      } catch (const archive_error& e) {
        messages_.show(text::utf8_to_cp1251(std::string(e.what()) + "; going on without the archive"));
      }
    }
  }
  const std::string id = text::cp1251_to_utf8(identifier);
  // Kind 0 puts the identifier in the key's second field and any other kind puts it in the first.
  // For example, "3000123456" with kind 1 gives {"3000123456", ""}.
  key_ = id_kind_index == 0 ? register_key{"", id} : register_key{id, ""};
  lookup_ = std::make_unique<fetch_archive>(archive_.get(), key_);
  lookup_->set_report([this](const archive_outcome& outcome) { report(outcome); });
  requests.set_archive(lookup_.get());
}

void request_archive::detach(journal_window& requests) {
  // The window's pointer is cleared before lookup_ is freed, so the window never keeps a freed
  // lookup.
  requests.set_archive(nullptr);
  lookup_.reset();
}

std::optional<std::int64_t> request_archive::count() const {
  if (archive_ == nullptr || lookup_ == nullptr || !lookup_->active()) return std::nullopt;
  // An archive_error while counting turns into no answer rather than propagating.
  try {
    return archive_->count(key_);
  } catch (const archive_error&) {
    return std::nullopt;
  }
}

void request_archive::report(const archive_outcome& outcome) {
  std::vector<std::string> lines;
  if (!outcome.failure.empty())
    lines.push_back(outcome.failure + "; nothing of this request was archived, going on without the archive");
  for (const std::string& problem : outcome.unreadable) lines.push_back("a document shown was not archived: " + problem);
  for (const archive_conflict& c : outcome.stored.conflicts)
    lines.push_back(std::string(c.kind == number_kind::z_report ? "Z-report " : "receipt ") + std::to_string(c.number) +
                    " came with a text other than the archived one; both are kept");
  // An outcome with no failure, no unreadable document and no conflict shows nothing. Otherwise
  // all lines go into one message, separated by newlines.
  if (lines.empty()) return;
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  messages_.show(text::utf8_to_cp1251(text));
}

}  // namespace ejscope
