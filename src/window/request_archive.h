#pragma once
// The archive as the desktop's requests use it: opened at the first
// connection from "Archive"/"Path" of ejscope.ini (a relative path inside the
// settings file's folder), consulted and filled by the request window for
// the connected register. A file that cannot be used is named in a message
// once and the requests go on without it; so are conflicts and documents
// that could not be archived.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "archive/tape_archive.h"
#include "link/platform.h"
#include "retrieval/fetch_archive.h"
#include "window/journal_window.h"

namespace ejscope {

class request_archive {
 public:
  explicit request_archive(message_box& messages) : messages_(messages) {}

  // The register (identifier as typed, windows-1251; kind 0 factory, 1
  // fiscal number) is connected: the request window consults and fills the
  // archive for it from now on.
  void attach(journal_window& requests, const std::filesystem::path& settings_path, const std::string& identifier,
              int id_kind_index);
  // Disconnected: the request window works without the archive.
  void detach(journal_window& requests);
  // The documents the archive holds for the attached register; none when
  // there is no archive or no register attached.
  std::optional<std::int64_t> count() const;

 private:
  void report(const archive_outcome& outcome);

  message_box& messages_;
  std::unique_ptr<tape_archive> archive_;
  bool tried_ = false;  // opened (or failed) once per run
  std::unique_ptr<fetch_archive> lookup_;
  register_key key_;
};

}  // namespace ejscope
