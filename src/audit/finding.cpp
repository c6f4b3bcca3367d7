/*
 * Gives each rule its id text and severity from one table indexed by the rule's enum value. It
 * also names kinds and severities for output and formats sums the way findings show them. The
 * table's entries must follow the rule enum's declaration order, or rules get another rule's id
 * and severity.
 */
#include "audit/finding.h"

#include <algorithm>

#include "audit/tape_units.h"

namespace ejscope::audit {

namespace {

struct rule_entry {
  const char* id;
  severity level;
};

// One entry per rule, in enum order; rule_count fixes the array's size.
constexpr std::array<rule_entry, rule_count> rules = {{
    {"numbering.di-duplicate", severity::error},
    {"numbering.di-gap", severity::warning},
    {"numbering.receipt-gap", severity::warning},
    {"numbering.z-gap", severity::error},
    {"header.constant", severity::warning},
    {"receipt.total", severity::error},
    {"receipt.quantity", severity::warning},
    {"receipt.payments", severity::error},
    {"receipt.net", severity::error},
    {"receipt.vat", severity::warning},
    {"z.payments-vs-taxes", severity::error},
    {"z.shift-totals", severity::error},
    {"z.counts", severity::warning},
}};

}  // namespace

const char* rule_id(rule r) { return rules[static_cast<std::size_t>(r)].id; }
severity rule_severity(rule r) { return rules[static_cast<std::size_t>(r)].level; }
// Any severity other than error is named "warning".
const char* severity_name(severity s) { return s == severity::error ? "error" : "warning"; }

const char* kind_name(document_kind kind) {
  switch (kind) {
    case document_kind::sale: return "sale";
    case document_kind::return_sale: return "return";
    case document_kind::service: return "service";
    case document_kind::unknown_receipt: return "receipt of unknown type";
    case document_kind::z_report: return "z-report";
    case document_kind::unknown: break;
  }
  return "unknown";
}

// For 53156 this gives money_text's decimal text followed by " (53156)".
std::string money_value(std::int64_t kopecks) { return money_text(kopecks) + " (" + std::to_string(kopecks) + ")"; }

// True once any finding's rule has error severity; findings of warnings alone, or no findings at
// all, give false.
bool audit_report::has_errors() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const finding& f) { return rule_severity(f.what) == severity::error; });
}

}  // namespace ejscope::audit
