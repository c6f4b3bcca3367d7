/*
 * Formats an audit report as text lines: each finding on an indented line under a header naming
 * its document, then a tally line per rule, then a closing count.
 */
#include <cstdio>

#include "audit/tape_audit.h"

namespace ejscope::audit {

namespace {

// "20240115100411" as "15.01.2024 10:04:11"; another text as it is.
std::string date_text(const std::string& ts) {
  // Only exactly fourteen digits are reformatted; anything else, including an empty date, is shown
  // unchanged.
  if (ts.size() != 14 || ts.find_first_not_of("0123456789") != std::string::npos) return ts;
  return ts.substr(6, 2) + "." + ts.substr(4, 2) + "." + ts.substr(0, 4) + " " + ts.substr(8, 2) + ":" +
         ts.substr(10, 2) + ":" + ts.substr(12, 2);
}

std::string document_line(const finding& f) {
  std::string line = "DI " + std::to_string(f.di) + ", " + kind_name(f.kind);
  if (f.number) line += " " + std::to_string(*f.number);
  if (!f.date.empty()) line += ", " + date_text(f.date);
  return line;
}

}  // namespace

std::vector<std::string> report_lines(const audit_report& report) {
  std::vector<std::string> lines;
  const finding* previous = nullptr;
  int errors = 0;
  for (const finding& f : report.findings) {
    // A header is written whenever DI, kind or date differs from the previous finding, so findings
    // must arrive grouped by document.
    if (!previous || previous->di != f.di || previous->kind != f.kind || previous->date != f.date)
      lines.push_back(document_line(f));
    previous = &f;
    const severity level = rule_severity(f.what);
    if (level == severity::error) ++errors;
    lines.push_back("  " + std::string(severity_name(level)) + " " + rule_id(f.what) + ": expected " + f.expected +
                    ", found " + f.found + "; " + f.message);
  }
  // The blank separator appears only when there were findings.
  if (!report.findings.empty()) lines.emplace_back();
  // Tallies are indexed by the rule's enum value, from 0 to rule_count − 1.
  for (std::size_t k = 0; k < rule_count; ++k) {
    const rule_tally& tally = report.tallies[k];
    char counts[128];
    std::snprintf(counts, sizeof counts, "%d finding(s), %d checked, %d not checked", tally.findings, tally.checked,
                  tally.not_checked);
    lines.push_back(std::string(rule_id(static_cast<rule>(k))) + ": " + counts);
  }
  // Every finding not of error severity counts as a warning.
  lines.push_back(std::to_string(report.documents) + " document(s), " + std::to_string(errors) + " error(s), " +
                  std::to_string(static_cast<int>(report.findings.size()) - errors) + " warning(s)");
  return lines;
}

}  // namespace ejscope::audit
