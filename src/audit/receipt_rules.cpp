/*
 * Runs the five receipt rules on one document, reading only its receipt. audit_receipt decides
 * which rules apply. Z-reports are left alone. Unknown or unfinished receipts are marked not
 * checked for all five rules, and void receipts are skipped entirely. Service receipts get only
 * the quantity rule. Each rule records whether it judged the document and adds one finding per
 * mismatch, with the expected and found amounts.
 */
#include <cmath>
#include <cstdlib>
#include <array>

#include "audit/receipt_sums.h"
#include "audit/rules.h"
#include "audit/tape_units.h"

namespace ejscope::audit {

namespace {

// The rules a receipt that cannot be judged is marked not checked for.
constexpr std::array<rule, 5> receipt_rules = {rule::receipt_total, rule::receipt_quantity,
                                                       rule::receipt_payments, rule::receipt_net, rule::receipt_vat};

void audit_quantities(const audit_document& document, audit_log& log) {
  log.checked(rule::receipt_quantity, document);
  for (const operation& line : document.check.operations) {
    if (!line.q || !line.prc) continue;
    // Only lines with both Q and PRC are judged. Example: PRC 1999 kopecks and Q 1500 thousandths
    // give 2998500 / 1000 = 2998.5, rounded to 2999. When the product overflows the result is
    // empty and the line is skipped.
    const std::optional<std::int64_t> expected = rounded_product(*line.prc, *line.q, 1000);
    if (expected && *expected != line.sm)
      log.found(rule::receipt_quantity, document, money_value(*expected), money_value(line.sm),
                line.element + " line " + (line.n ? std::to_string(*line.n) : std::string("without N")) +
                    ": SM is not PRC × Q / 1000 (PRC " + money_text(*line.prc) + ", Q " + std::to_string(*line.q) +
                    " thousandths)");
  }
}

void audit_total(const audit_document& document, audit_log& log) {
  const receipt& check = document.check;
  // A VD that matched no line leaves the sum unknown, so the rule is marked not checked.
  if (check.cancels_unresolved > 0) return log.not_checked(rule::receipt_total, document);
  log.checked(rule::receipt_total, document);
  std::int64_t expected = 0;
  int cancelled = 0;
  for (const operation& line : check.operations) {
    if (line.cancelled) ++cancelled;
    else expected += signed_sum(line);
  }
  // Groups with TXTY 1 add their TXSM on top of the uncancelled lines. Example: P 100.00, D 10.00,
  // a cancelled P 5.00 and a TXTY 1 group with TXSM 0.90 give 9090 kopecks.
  for (const tax_group& group : check.taxes)
    if (group.txty == 1) expected += group.txsm;
  if (expected != check.sm)
    log.found(rule::receipt_total, document, money_value(expected), money_value(check.sm),
              "E SM is not the sum of the lines (P − CP − D + S" +
                  std::string(cancelled ? ", " + std::to_string(cancelled) + " cancelled line(s) left out" : "") +
                  ", tax added where not included)");
}

void audit_payments(const audit_document& document, audit_log& log) {
  const receipt& check = document.check;
  log.checked(rule::receipt_payments, document);
  // Change comes off what was paid, and cash rounding moves the target. Example: E SM 99.97 with
  // SMP 0.03 expects 10000, met by SM 100.00 and RM 0.
  std::int64_t paid = 0, expected = check.sm;
  for (const payment& m : check.payments) {
    paid += m.sm - m.rm;
    expected += m.smp - m.smm;
  }
  if (paid != expected)
    log.found(rule::receipt_payments, document, money_value(expected), money_value(paid),
              "the payments less the change (Σ M SM − Σ M RM) are not the receipt's total E SM after cash rounding");
}

void audit_net(const audit_document& document, audit_log& log) {
  const receipt& check = document.check;
  // Counted only when E carries SE; otherwise nothing is recorded.
  if (!check.se) return;
  log.checked(rule::receipt_net, document);
  std::int64_t expected = check.sm;
  for (const tax_group& group : check.taxes) expected -= group.txsm + group.dtsm;
  if (expected != *check.se)
    log.found(rule::receipt_net, document, money_value(expected), money_value(*check.se),
              "E SE is not E SM less the taxes and levies (Σ TXSM, Σ DTSM)");
}

void audit_vat(const audit_document& document, audit_log& log) {
  const receipt& check = document.check;
  const auto bases = group_bases(check);
  if (!bases || check.taxes.empty()) return log.not_checked(rule::receipt_vat, document);
  log.checked(rule::receipt_vat, document);
  for (const tax_group& group : check.taxes) {
    // Only included tax (TXTY 0) with no levy rate is judged; rates of -100 or below are skipped
    // because the divisor would be zero or negative.
    if (group.txty != 0 || group.dtpr != 0 || group.txpr <= -100) continue;
    const auto base = bases->find(group.tx);
    const std::int64_t b = base == bases->end() ? 0 : base->second;
    const auto expected = static_cast<std::int64_t>(
        std::llround(static_cast<long double>(b) * group.txpr / (100.0L + group.txpr)));
    if (std::llabs(expected - group.txsm) > 1)
      log.found(rule::receipt_vat, document, money_value(expected), money_value(group.txsm),
                "tax " + group.tx + " at " + money_text(std::llround(group.txpr * 100)) + "%: TXSM is not the VAT in " +
                    "its base " + money_text(b) + " (more than one kopeck off)");
  }
}

}  // namespace

void audit_receipt(const audit_document& document, audit_log& log) {
  const document_kind kind = document.kind;
  if (kind == document_kind::z_report) return;
  if (kind == document_kind::unknown || kind == document_kind::unknown_receipt || !document.check.has_end) {
    for (rule r : receipt_rules) log.not_checked(r, document);
    return;
  }
  if (document.check.is_void) return;  // a void receipt is checked for nothing
  audit_quantities(document, log);
  if (kind == document_kind::service) return;  // service receipts carry no total
  audit_total(document, log);
  audit_payments(document, log);
  audit_net(document, log);
  audit_vat(document, log);
}

}  // namespace ejscope::audit
