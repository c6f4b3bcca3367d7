/*
 * Checks each Z-report against itself and against the shift it closes. audit_z_reports walks the
 * documents in DI order and remembers the previous Z-report's index. The documents between two
 * Z-reports are summed by shift_sums and compared per tax code, payment form and cash form, and
 * their receipt counts are compared with NC. The first Z-report on the tape, or a shift with a DI
 * missing, doubled or uncountable, is marked not checked for the shift rules.
 */
#include <map>
#include <utility>

#include "audit/receipt_sums.h"
#include "audit/rules.h"
#include "audit/tape_units.h"

namespace ejscope::audit {

namespace {

// Sums in and out per key (tax code, payment form).
using flows = std::map<std::string, std::pair<std::int64_t, std::int64_t>>;

// Duplicate keys merge: two M entries of form 1 with SMI 500 and 300 give 800 in.
flows by_key(const std::vector<z_total>& totals) {
  flows sums;
  for (const z_total& total : totals) {
    sums[total.key].first += total.smi;
    sums[total.key].second += total.smo;
  }
  return sums;
}

void audit_payments_vs_taxes(const audit_document& document, audit_log& log) {
  const z_report& z = document.z;
  log.checked(rule::z_payments_vs_taxes, document);
  std::int64_t paid_in = 0, paid_out = 0, taxed_in = 0, taxed_out = 0;
  for (const z_total& m : z.payments) {
    paid_in += m.smi;
    paid_out += m.smo;
  }
  for (const z_total& txs : z.taxes) {
    taxed_in += txs.smi;
    taxed_out += txs.smo;
  }
  // The rounding sums adjust the tax side: TXS SMI 10000 with SMIM 3 and SMIP 0 expects 9997 paid
  // in.
  const std::int64_t expected_in = taxed_in - z.smim + z.smip, expected_out = taxed_out - z.smom + z.smop;
  if (paid_in != expected_in)
    log.found(rule::z_payments_vs_taxes, document, money_value(expected_in), money_value(paid_in),
              "Σ M SMI is not Σ TXS SMI (after the rounding sums SMIM, SMIP)");
  if (paid_out != expected_out)
    log.found(rule::z_payments_vs_taxes, document, money_value(expected_out), money_value(paid_out),
              "Σ M SMO is not Σ TXS SMO (after the rounding sums SMOM, SMOP)");
}

// What the documents of one shift add up to.
struct shift_sums {
  flows taxes, payments, cash;
  int sales = 0, returns = 0, void_sales = 0, void_returns = 0;

  // False when the document cannot be counted (unknown kind, no end, a
  // line whose tax group cannot be told).
  bool add(const audit_document& document) {
    // Sales go to the in side and returns to the out side; service receipts add only their cash in
    // and out per form.
    const document_kind kind = document.kind;
    const receipt& check = document.check;
    if (kind == document_kind::z_report) return true;
    if (kind == document_kind::unknown || kind == document_kind::unknown_receipt || !check.has_end) return false;
    if (kind == document_kind::service) {
      if (check.is_void) return true;
      for (const cash_line& line : check.cash_in) cash[std::to_string(line.t)].first += line.sm;
      for (const cash_line& line : check.cash_out) cash[std::to_string(line.t)].second += line.sm;
      return true;
    }
    const bool sale = kind == document_kind::sale;
    if (check.is_void) {
      // Void receipts are counted apart and add no money.
      ++(sale ? void_sales : void_returns);
      return true;
    }
    // The count rises before the bases are tried; a false return abandons the whole shift, so the
    // count is then never used.
    ++(sale ? sales : returns);
    const auto bases = group_bases(check);
    if (!bases) return false;
    for (const auto& [code, base] : *bases) (sale ? taxes[code].first : taxes[code].second) += base;
    for (const payment& m : check.payments) {
      auto& form = payments[std::to_string(m.t)];
      (sale ? form.first : form.second) += m.sm - m.rm;
    }
    return true;
  }
};

void compare_flows(const audit_document& document, const char* element, const char* key_name, const flows& shift,
                   const flows& reported, const std::string& span, audit_log& log) {
  // Every key from either side is compared, and a missing side counts as zero. A tax code the
  // documents hold but the report lacks gives its sum as expected and 0 as found.
  flows keys = shift;
  keys.insert(reported.begin(), reported.end());
  for (const auto& [key, unused] : keys) {
    const auto computed = shift.count(key) ? shift.at(key) : std::pair<std::int64_t, std::int64_t>{};
    const auto held = reported.count(key) ? reported.at(key) : std::pair<std::int64_t, std::int64_t>{};
    const std::string what = std::string(element) + " " + key_name + "=" + key;
    if (computed.first != held.first)
      log.found(rule::z_shift_totals, document, money_value(computed.first), money_value(held.first),
                what + " SMI is not the sum of the shift's documents (DI " + span + ")");
    if (computed.second != held.second)
      log.found(rule::z_shift_totals, document, money_value(computed.second), money_value(held.second),
                what + " SMO is not the sum of the shift's documents (DI " + span + ")");
  }
}

void compare_count(const audit_document& document, const char* field, std::int64_t held, int counted, int voided,
                   const char* what, audit_log& log) {
  // Passes with or without voided receipts: 10 counted and 2 voided pass with 10 or 12 and fail
  // with 11.
  if (held == counted || held == counted + voided) return;
  log.found(rule::z_counts, document, std::to_string(counted), std::to_string(held),
            std::string("NC ") + field + " is not the number of " + what + " receipts of the shift (" +
                std::to_string(voided) + " voided besides, " + std::to_string(counted + voided) +
                " with them; whether the register counts voided receipts is not certain)");
}

// The shift of the Z-report at `end`: the documents after the previous
// Z-report at `start`, when no DI is missing or doubled between them.
void audit_shift(const documents_by_di& documents, std::size_t start, std::size_t end, audit_log& log) {
  const audit_document& z_document = *documents[end];
  shift_sums sums;
  bool whole = true;
  // Each step requires the DIs to run on by one and the document to be countable. The loop
  // includes the Z-report itself, which add accepts, and stops at the first failure.
  for (std::size_t k = start + 1; k <= end && whole; ++k)
    whole = documents[k]->di == documents[k - 1]->di + 1 && sums.add(*documents[k]);
  if (!whole) {
    log.not_checked(rule::z_shift_totals, z_document);
    log.not_checked(rule::z_counts, z_document);
    return;
  }
  const z_report& z = z_document.z;
  // The span names the DIs strictly between the two Z-reports.
  const std::string span = std::to_string(documents[start]->di + 1) + "–" + std::to_string(z_document.di - 1);
  log.checked(rule::z_shift_totals, z_document);
  compare_flows(z_document, "TXS", "TX", sums.taxes, by_key(z.taxes), span, log);
  compare_flows(z_document, "M", "T", sums.payments, by_key(z.payments), span, log);
  compare_flows(z_document, "IO", "T", sums.cash, by_key(z.cash), span, log);
  // Without NC counts, z_counts is neither checked nor marked not checked.
  if (!z.nc_ni && !z.nc_no) return;
  log.checked(rule::z_counts, z_document);
  if (z.nc_ni) compare_count(z_document, "NI", *z.nc_ni, sums.sales, sums.void_sales, "sale", log);
  if (z.nc_no) compare_count(z_document, "NO", *z.nc_no, sums.returns, sums.void_returns, "return", log);
}

}  // namespace

void audit_z_reports(const documents_by_di& documents, audit_log& log) {
  std::optional<std::size_t> previous;
  for (std::size_t k = 0; k < documents.size(); ++k) {
    const audit_document& document = *documents[k];
    if (document.kind != document_kind::z_report) continue;
    // Every Z-report gets its internal check, whether or not its shift is available.
    audit_payments_vs_taxes(document, log);
    if (previous) {
      audit_shift(documents, *previous, k, log);
    } else {  // the shift's start is not on the tape
      log.not_checked(rule::z_shift_totals, document);
      log.not_checked(rule::z_counts, document);
    }
    // Each Z-report starts the next shift, whether or not its own shift was whole.
    previous = k;
  }
}

}  // namespace ejscope::audit
