#pragma once
// What an audit reports: the rules, their findings, and per rule how many
// documents it judged and how many it could not.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_tape.h"

namespace ejscope::audit {

enum class rule {
  di_duplicate,
  di_gap,
  receipt_gap,
  z_gap,
  header_constant,
  receipt_total,
  receipt_quantity,
  receipt_payments,
  receipt_net,
  receipt_vat,
  z_payments_vs_taxes,
  z_shift_totals,
  z_counts,
};
constexpr std::size_t rule_count = 13;

enum class severity { warning, error };

const char* rule_id(rule r);        // "receipt.total"
severity rule_severity(rule r);
const char* severity_name(severity s);  // "error", "warning"
const char* kind_name(document_kind kind);  // "sale", "return", "z-report" …

struct finding {
  rule what = rule::receipt_total;
  std::int64_t di = 0;
  document_kind kind = document_kind::unknown;
  std::optional<std::int64_t> number;  // E NO of a receipt, NO of a Z-report
  std::string date;                    // the document's TS text
  std::string expected, found;         // UTF-8; sums as "531.56 (53156)"
  std::string message;                 // UTF-8
};

// A sum as a finding shows it: decimal and kopecks.
std::string money_value(std::int64_t kopecks);

struct rule_tally {
  int checked = 0, not_checked = 0, findings = 0;
};

struct audit_report {
  std::vector<finding> findings;  // by DI, then rule
  std::array<rule_tally, rule_count> tallies{};
  int documents = 0;  // documents in the audited range

  bool has_errors() const;
};

}  // namespace ejscope::audit
