/*
 * Consults an optional tape archive for one register. It finds held texts and held number runs,
 * and stores the request lines that came from the register. An archive_error clears the archive
 * pointer and the pending lines, and is reported once. From then on, every call acts as if there
 * were no archive.
 */
#include "retrieval/fetch_archive.h"

namespace ejscope {

void fetch_archive::fail(const std::string& message) {
  archive_ = nullptr;
  pending_lines_.clear();
  archive_outcome out;
  out.failure = message;
  if (report_) report_(out);
}

std::optional<std::string> fetch_archive::held_text(number_kind kind, std::int32_t number) {
  // Refetching makes every number count as unheld.
  if (archive_ == nullptr || refetch_) return std::nullopt;
  try {
    return archive_->held_text(key_, kind, number);
  } catch (const archive_error& e) {
    fail(e.what());
    return std::nullopt;
  }
}

std::vector<fetch_piece> fetch_archive::pieces(number_kind kind, const number_range& part) {
  std::vector<fetch_piece> out;
  std::vector<std::int32_t> held;
  if (archive_ != nullptr && !refetch_) {
    try {
      held = archive_->held_numbers(key_, kind, part.lo, part.hi);
    } catch (const archive_error& e) {
      fail(e.what());
    }
  }
  // Example: part [10, 20] with held {12, 13, 17} gives ask [10, 11], held [12, 13], ask [14, 16],
  // held [17, 17] and ask [18, 20]. Runs are grouped from consecutive entries, so held is taken as
  // ascending. After a failure, held stays empty and the whole part is asked.
  std::int64_t next = part.lo;  // the first number not yet in a piece
  for (std::size_t i = 0; i < held.size();) {
    std::size_t end = i;
    while (end + 1 < held.size() && held[end + 1] == held[end] + 1) ++end;
    if (held[i] > next) out.push_back({{static_cast<std::int32_t>(next), held[i] - 1}, false});
    out.push_back({{held[i], held[end]}, true});
    // Kept 64-bit, so a run ending at INT32_MAX does not overflow.
    next = static_cast<std::int64_t>(held[end]) + 1;
    i = end + 1;
  }
  if (next <= part.hi) out.push_back({{static_cast<std::int32_t>(next), part.hi}, false});
  return out;
}

archive_outcome fetch_archive::commit(const std::vector<std::string>& xml_lines, const register_header& header) {
  archive_outcome out;
  if (archive_ == nullptr || pending_lines_.empty()) {
    pending_lines_.clear();
    return out;
  }
  std::vector<archive_document> documents;
  for (std::size_t index : pending_lines_) {
    // Indexes past the end of xml_lines are skipped without a report.
    if (index >= xml_lines.size()) continue;
    archive_reading r = reader_.read(xml_lines[index]);
    if (r.document) {
      documents.push_back(std::move(*r.document));
    } else {
      // An unreadable line is reported while the readable ones are still stored.
      out.unreadable.push_back(std::move(r.problem));
    }
  }
  pending_lines_.clear();
  try {
    out.stored = archive_->store(documents, &header);
  } catch (const archive_error& e) {
    out.failure = e.what();
    // The report below still runs, so the failure reaches the callback once.
    archive_ = nullptr;
  }
  if (report_) report_(out);
  return out;
}

}  // namespace ejscope
