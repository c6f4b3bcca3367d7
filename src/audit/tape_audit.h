#pragma once
// The audit of a tape: the checks an inspector does by hand on a register's
// documents, run over the whole tape and reported for the documents in scope.
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit_log.h"
#include "audit/finding.h"

namespace ejscope::audit {

audit_report audit_documents(const std::vector<audit_document>& documents, const audit_scope& scope = {});

// Reads and audits a tape text; throws walk_error when it cannot be read.
audit_report audit_tape(std::string_view text, const audit_scope& scope = {});

// The report as UTF-8 lines: one per finding, grouped under a line naming
// the document, then a line per rule with its findings, documents checked
// and not checked, and a closing count.
std::vector<std::string> report_lines(const audit_report& report);

}  // namespace ejscope::audit
