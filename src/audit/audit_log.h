#pragma once
// Where the rules record what they judged: findings and tallies count only
// the documents inside the audited range, while the rules see the whole tape
// (a range's first shift is still reconciled against the Z-report before it).
#include <cstdint>
#include <optional>
#include <string>

#include "audit/finding.h"

namespace ejscope::audit {

// The documents an audit reports on; every bound is inclusive and optional.
struct audit_scope {
  std::optional<std::int64_t> first_di, last_di;
  std::string since, until;  // "YYYYMMDDhhmm", compared with the start of TS

  bool covers(const audit_document& document) const;
};

class audit_log {
 public:
  audit_log(audit_report& report, const audit_scope& scope) : report_(report), scope_(scope) {}

  void checked(rule r, const audit_document& document);
  void not_checked(rule r, const audit_document& document);
  void found(rule r, const audit_document& document, std::string expected, std::string found, std::string message);

 private:
  audit_report& report_;
  const audit_scope& scope_;
};

}  // namespace ejscope::audit
