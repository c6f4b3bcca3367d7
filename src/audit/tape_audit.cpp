/*
 * Runs the rule groups over all documents in DI order: numbering first, then each receipt, then
 * the Z-reports. It then sorts the findings by DI and rule so report_lines can group them under
 * their document.
 */
#include "audit/tape_audit.h"

#include <algorithm>

#include "audit/read_audit_tape.h"
#include "audit/rules.h"

namespace ejscope::audit {

audit_report audit_documents(const std::vector<audit_document>& documents, const audit_scope& scope) {
  audit_report report;
  documents_by_di by_di;
  by_di.reserve(documents.size());
  for (const audit_document& document : documents) {
    by_di.push_back(&document);
    // Every document is audited, but only those in scope are counted.
    if (scope.covers(document)) ++report.documents;
  }
  // stable_sort keeps equal DIs in tape order; by_di points into documents and is used only inside
  // this call.
  std::stable_sort(by_di.begin(), by_di.end(),
                   [](const audit_document* a, const audit_document* b) { return a->di < b->di; });
  audit_log log(report, scope);
  audit_numbering(by_di, log);
  for (const audit_document* document : by_di) audit_receipt(*document, log);
  audit_z_reports(by_di, log);
  std::stable_sort(report.findings.begin(), report.findings.end(), [](const finding& a, const finding& b) {
    return a.di != b.di ? a.di < b.di : a.what < b.what;
  });
  return report;
}

audit_report audit_tape(std::string_view text, const audit_scope& scope) {
  return audit_documents(read_audit_tape(text), scope);
}

}  // namespace ejscope::audit
