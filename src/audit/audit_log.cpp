/*
 * Records what each rule judged into the shared report, but only for documents the scope covers.
 * checked and not_checked raise a rule's tally, and found raises its findings count and appends a
 * finding with the document's DI, kind, number and TS. The rules themselves may look at documents
 * outside the scope.
 */
#include "audit/audit_log.h"

#include <utility>

namespace ejscope::audit {

namespace {

std::size_t index(rule r) { return static_cast<std::size_t>(r); }

}  // namespace

bool audit_scope::covers(const audit_document& document) const {
  if (first_di && document.di < *first_di) return false;
  if (last_di && document.di > *last_di) return false;
  // The first twelve characters of TS are YYYYMMDDhhmm, compared as text with since and until. A
  // TS shorter than that falls outside the scope whenever either bound is set.
  const std::string minute = document.ts.substr(0, 12);
  if (!since.empty() && (minute.size() < 12 || minute < since)) return false;
  if (!until.empty() && (minute.size() < 12 || minute > until)) return false;
  return true;
}

void audit_log::checked(rule r, const audit_document& document) {
  if (scope_.covers(document)) ++report_.tallies[index(r)].checked;
}

void audit_log::not_checked(rule r, const audit_document& document) {
  if (scope_.covers(document)) ++report_.tallies[index(r)].not_checked;
}

void audit_log::found(rule r, const audit_document& document, std::string expected, std::string found,
                      std::string message) {
  if (!scope_.covers(document)) return;
  ++report_.tallies[index(r)].findings;
  // A Z-report reports its own NO; every other kind reports the receipt's NO, which may be empty.
  const std::optional<std::int64_t> number =
      document.kind == document_kind::z_report ? document.z.no : document.check.no;
  report_.findings.push_back(
      {r, document.di, document.kind, number, document.ts, std::move(expected), std::move(found), std::move(message)});
}

}  // namespace ejscope::audit
