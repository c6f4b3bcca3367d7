#pragma once
// The archive as the requests consult it, beside the caches: a number the
// archive holds for the register is not asked again (its archived text joins
// the request's text instead), and once the walk of a request succeeds the
// documents that came from the register are stored, in one transaction.
// --refetch asks every number anyway and still stores what came. A failure of
// the archive is reported once and the requests go on without it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_document.h"
#include "archive/tape_archive.h"
#include "render/document_header.h"
#include "retrieval/number_ranges.h"
#include "protocol/number_kind.h"

namespace ejscope {

// What storing a request's documents gave.
struct archive_outcome {
  store_report stored;
  std::vector<std::string> unreadable;  // why a document shown was not archived (UTF-8)
  std::string failure;                  // the archive failed: nothing of this request was stored
};

// A part of a range to assemble: asked from the register, or held by the archive.
struct fetch_piece {
  number_range range;
  bool held = false;
};

class fetch_archive {
 public:
  // archive may be null (no archive: every number is asked).
  fetch_archive(tape_archive* archive, register_key key, bool refetch = false)
      : archive_(archive), key_(std::move(key)), refetch_(refetch) {}

  bool active() const { return archive_ != nullptr; }
  // Called after every commit that stored or failed.
  void set_report(std::function<void(const archive_outcome&)> report) { report_ = std::move(report); }

  // The archived text of that number, unless refetching.
  std::optional<std::string> held_text(number_kind kind, std::int32_t number);
  // [lo, hi] cut into the runs the archive holds and the runs it lacks, ascending.
  std::vector<fetch_piece> pieces(number_kind kind, const number_range& part);

  // Line `index` of the request's text came from the register whole.
  void pend_line(std::size_t index) { pending_lines_.push_back(index); }
  void reset_pending() { pending_lines_.clear(); }
  // Stores the pending lines of xml_lines (the walk of the request succeeded).
  archive_outcome commit(const std::vector<std::string>& xml_lines, const register_header& header);

 private:
  void fail(const std::string& message);

  tape_archive* archive_;
  register_key key_;
  bool refetch_;
  archive_reader reader_;
  std::vector<std::size_t> pending_lines_;
  std::function<void(const archive_outcome&)> report_;
};

}  // namespace ejscope
