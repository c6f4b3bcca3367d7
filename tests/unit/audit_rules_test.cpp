// The audit's rules, one hand-made tape per rule with one fault beside its
// clean twin; documents the rules cannot judge; the audited range; the
// numbers of the tape as whole counts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audit/tape_audit.h"
#include "audit/tape_units.h"
#include "tape/tape_walker.h"
#include "unit/walk_fixture.h"

namespace {

using namespace ejscope::audit;
using ejscope::testing::tape;

// Wraps a body in a DAT with fixed header fields; `fn` can be changed to break the header. The TS
// hour is "1" followed by di % 10, so DI 7 is stamped 20240115170000 and DI 2 is stamped 12:00.
// Each document ends with a line break.
std::string document(int di, const std::string& body, const std::string& fn = "3000012345") {
  const std::string number = std::to_string(di);
  return "<DAT FN=\"" + fn + "\" TN=\"PN 1\" ZN=\"KV1\" DI=\"" + number + "\" DT=\"0\" V=\"1\">" + body +
         "<TS>202401151" + std::to_string(di % 10) + "0000</TS></DAT><MAC DI=\"" + number + "\" NT=\"1\">x</MAC>\n";
}

// A sale of 10.00 at 20% paid in cash: receipt `no` at `di`.
std::string sale(int di, int no) {
  // P's SM 1000 is Q 2.000 × PRC 5.00. The VAT of 1000 · 20 / 120 ≈ 166.67 is written as 167.
  return document(di, "<C T=\"0\"><P N=\"1\" SM=\"1000\" Q=\"2000\" PRC=\"500\" TX=\"1\"/><E N=\"2\" NO=\"" +
                          std::to_string(no) +
                          "\" SM=\"1000\" TX=\"1\" TXPR=\"20\" TXSM=\"167\"/><M N=\"3\" T=\"0\" SM=\"1000\"/></C>");
}

std::string z_report(int di, int no, const std::string& totals = "") {
  return document(di, "<Z NO=\"" + std::to_string(no) + "\">" + totals + "</Z>");
}

// The totals of a Z-report whose shift holds `sales` of sale(): tax 1, cash.
std::string shift_of_sales(int sales, int counted) {
  // Adds 1000 per sale to the tax, payment and shift totals. `counted` sets NC's NI separately, so
  // a test can make the count disagree with the sales.
  const std::string sum = std::to_string(1000 * sales);
  return "<TXS TX=\"1\" TXPR=\"20\" SMI=\"" + sum + "\" SMO=\"0\"/><M T=\"0\" SMI=\"" + sum +
         "\" SMO=\"0\"/><NC NI=\"" + std::to_string(counted) + "\" NO=\"0\"/>";
}

std::string receipt(int di, const std::string& lines) { return document(di, "<C T=\"0\">" + lines + "</C>"); }

struct rule_case {
  rule expected;
  std::string faulty, clean;  // the documents of each tape
};

// A set ignores the order of findings and merges repeats of one rule, so a test expects exactly
// one distinct rule id.
std::set<std::string> rules_found(const audit_report& report) {
  std::set<std::string> found;
  for (const finding& f : report.findings) found.insert(rule_id(f.what));
  return found;
}

TEST(AuditRules, EachFaultIsFoundAndItsCleanTwinPasses) {
  const std::string cash_1000 = "<M N=\"9\" T=\"0\" SM=\"1000\"/>";
  // More traced sums. receipt_payments: 20.00 paid - 10.00 change = 10.00 against 10.02, and SMM's
  // 0.02 rounding closes the gap. receipt_net: 12.00 - 2.00 tax - 0.10 = 9.90 for SE. The second
  // receipt_vat: 12.00 - 2.00 discount = 10.00 at 20% holds 1.67, and 2.00 is flagged.
  // z_payments_vs_taxes: 9.90 in cash plus SMIM 0.10 equals the 10.00 of the taxes.
  const std::vector<rule_case> cases = {
      {rule::di_duplicate, sale(1, 1) + sale(1, 2), sale(1, 1) + sale(2, 2)},
      {rule::di_gap, sale(1, 1) + sale(3, 2), sale(1, 1) + sale(2, 2)},
      // A service receipt may carry no number; a voided receipt keeps its own.
      {rule::receipt_gap, sale(1, 1) + sale(2, 3),
       sale(1, 1) + document(2, "<C T=\"2\"><I N=\"1\" SM=\"100\"/><E N=\"2\" SM=\"0\"/></C>") +
           receipt(3, "<P N=\"1\" SM=\"5\"/><E N=\"2\" NO=\"2\" SM=\"5\" VD=\"1\"/>") + sale(4, 3)},
      {rule::z_gap, z_report(1, 1) + z_report(2, 3), z_report(1, 1) + z_report(2, 2)},
      {rule::header_constant, sale(1, 1) + document(2, "<Z NO=\"1\"/>", "3000099999"), sale(1, 1) + z_report(2, 1)},
      {rule::header_constant,
       receipt(1, "<P N=\"1\" SM=\"1000\" TX=\"1\"/><E N=\"2\" NO=\"1\" SM=\"1000\" FN=\"3000099999\"/>" + cash_1000),
       receipt(1, "<P N=\"1\" SM=\"1000\" TX=\"1\"/><E N=\"2\" NO=\"1\" SM=\"1000\" FN=\"3000012345\"/>" + cash_1000)},
      // Sale forms, a refused sale, discount, surcharge, and a VD naming two
      // lines by NI children: 10.00 + 2.00 + 3.00 - 1.00 - 0.50 + 0.50 (- 4.00 - 2.00 cancelled).
      {rule::receipt_total,
       receipt(1, "<P N=\"1\" SM=\"1000\" TX=\"1\"/><PP N=\"2\" SM=\"200\" TX=\"1\"/><PT N=\"3\" SM=\"300\" TX=\"1\"/>"
                  "<CP N=\"4\" SM=\"100\" TX=\"1\"/><D N=\"5\" SM=\"50\" TX=\"1\"/><S N=\"6\" SM=\"50\" TX=\"1\"/>"
                  "<P N=\"7\" SM=\"400\" TX=\"1\"/><P N=\"8\" SM=\"200\" TX=\"1\"/><VD N=\"9\"><NI>7</NI></VD>"
                  "<E N=\"10\" NO=\"1\" SM=\"1400\"/><M N=\"11\" T=\"0\" SM=\"1400\"/>"),
       receipt(1, "<P N=\"1\" SM=\"1000\" TX=\"1\"/><PP N=\"2\" SM=\"200\" TX=\"1\"/><PT N=\"3\" SM=\"300\" TX=\"1\"/>"
                  "<CP N=\"4\" SM=\"100\" TX=\"1\"/><D N=\"5\" SM=\"50\" TX=\"1\"/><S N=\"6\" SM=\"50\" TX=\"1\"/>"
                  "<P N=\"7\" SM=\"400\" TX=\"1\"/><P N=\"8\" SM=\"200\" TX=\"1\"/><VD N=\"9\"><NI>7</NI><NI>8</NI></VD>"
                  "<E N=\"10\" NO=\"1\" SM=\"1400\"/><M N=\"11\" T=\"0\" SM=\"1400\"/>")},
      // Tax not included (TXTY 1) adds to the total; a VD's NI attribute cancels one line.
      {rule::receipt_total,
       receipt(1, "<P N=\"1\" SM=\"1000\" TX=\"1\"/><P N=\"2\" SM=\"70\" TX=\"1\"/><VD N=\"3\" NI=\"2\"/>"
                  "<E N=\"4\" NO=\"1\" SM=\"1000\"><TX TX=\"1\" TXPR=\"5\" TXSM=\"50\" TXTY=\"1\"/></E>"
                  "<M N=\"5\" T=\"0\" SM=\"1000\"/>"),
       receipt(1, "<P N=\"1\" SM=\"1000\" TX=\"1\"/><P N=\"2\" SM=\"70\" TX=\"1\"/><VD N=\"3\" NI=\"2\"/>"
                  "<E N=\"4\" NO=\"1\" SM=\"1050\"><TX TX=\"1\" TXPR=\"5\" TXSM=\"50\" TXTY=\"1\"/></E>"
                  "<M N=\"5\" T=\"0\" SM=\"1050\"/>")},
      // 1.250 × 49.90 = 62.375, half up to 62.38.
      {rule::receipt_quantity,
       receipt(1, "<P N=\"1\" SM=\"6237\" Q=\"1250\" PRC=\"4990\"/><E N=\"2\" NO=\"1\" SM=\"6237\"/>"
                  "<M N=\"3\" SM=\"6237\"/>"),
       receipt(1, "<P N=\"1\" SM=\"6238\" Q=\"1250\" PRC=\"4990\"/><E N=\"2\" NO=\"1\" SM=\"6238\"/>"
                  "<M N=\"3\" SM=\"6238\"/>")},
      // Change given back, and cash rounding down by 0.02.
      {rule::receipt_payments,
       receipt(1, "<P N=\"1\" SM=\"1002\"/><E N=\"2\" NO=\"1\" SM=\"1002\"/><M N=\"3\" SM=\"2000\" RM=\"1000\"/>"),
       receipt(1, "<P N=\"1\" SM=\"1002\"/><E N=\"2\" NO=\"1\" SM=\"1002\"/>"
                  "<M N=\"3\" SM=\"2000\" RM=\"1000\" SMM=\"2\"/>")},
      {rule::receipt_net,
       receipt(1, "<P N=\"1\" SM=\"1200\"/><E N=\"2\" NO=\"1\" SM=\"1200\" SE=\"1000\" TXSM=\"200\" DTSM=\"10\"/>"
                  "<M N=\"3\" SM=\"1200\"/>"),
       receipt(1, "<P N=\"1\" SM=\"1200\"/><E N=\"2\" NO=\"1\" SM=\"1200\" SE=\"990\" TXSM=\"200\" DTSM=\"10\"/>"
                  "<M N=\"3\" SM=\"1200\"/>")},
      // 10.00 at 20% holds 1.67 of VAT; one kopeck off is allowed. The
      // discount without a tax code belongs to the only group.
      {rule::receipt_vat,
       receipt(1, "<P N=\"1\" SM=\"1100\" TX=\"1\"/><D N=\"2\" SM=\"100\" TX=\"\"/>"
                  "<E N=\"3\" NO=\"1\" SM=\"1000\" TX=\"1\" TXPR=\"20\" TXSM=\"183\"/><M N=\"4\" SM=\"1000\"/>"),
       receipt(1, "<P N=\"1\" SM=\"1100\" TX=\"1\"/><D N=\"2\" SM=\"100\" TX=\"\"/>"
                  "<E N=\"3\" NO=\"1\" SM=\"1000\" TX=\"1\" TXPR=\"20\" TXSM=\"166\"/><M N=\"4\" SM=\"1000\"/>")},
      // A discount without a tax code in a receipt of two groups belongs to the line its NI names.
      {rule::receipt_vat,
       receipt(1, "<P N=\"1\" SM=\"1200\" TX=\"1\"/><P N=\"2\" SM=\"1070\" TX=\"2\"/><D N=\"3\" NI=\"1\" SM=\"200\"/>"
                  "<E N=\"4\" NO=\"1\" SM=\"2070\"><TX TX=\"1\" TXPR=\"20\" TXSM=\"200\"/>"
                  "<TX TX=\"2\" TXPR=\"7\" TXSM=\"70\"/></E><M N=\"5\" SM=\"2070\"/>"),
       receipt(1, "<P N=\"1\" SM=\"1200\" TX=\"1\"/><P N=\"2\" SM=\"1070\" TX=\"2\"/><D N=\"3\" NI=\"1\" SM=\"200\"/>"
                  "<E N=\"4\" NO=\"1\" SM=\"2070\"><TX TX=\"1\" TXPR=\"20\" TXSM=\"167\"/>"
                  "<TX TX=\"2\" TXPR=\"7\" TXSM=\"70\"/></E><M N=\"5\" SM=\"2070\"/>")},
      {rule::z_payments_vs_taxes,
       z_report(1, 1, "<TXS TX=\"1\" SMI=\"1000\" SMO=\"50\"/><M T=\"0\" SMI=\"990\" SMO=\"50\"/>"),
       z_report(1, 1, "<TXS TX=\"1\" SMI=\"1000\" SMO=\"50\"/><M T=\"0\" SMI=\"990\" SMO=\"50\" SMIM=\"10\"/>")},
      {rule::z_shift_totals, z_report(1, 1) + sale(2, 1) + sale(3, 2) + z_report(4, 2, shift_of_sales(1, 2)),
       z_report(1, 1) + sale(2, 1) + sale(3, 2) + z_report(4, 2, shift_of_sales(2, 2))},
      {rule::z_shift_totals,
       z_report(1, 1) + document(2, "<C T=\"2\"><I N=\"1\" T=\"0\" SM=\"500\"/><E N=\"2\" NO=\"1\" SM=\"0\"/></C>") +
           z_report(3, 2, "<IO T=\"0\" SMI=\"400\" SMO=\"0\"/>"),
       z_report(1, 1) + document(2, "<C T=\"2\"><I N=\"1\" T=\"0\" SM=\"500\"/><E N=\"2\" NO=\"1\" SM=\"0\"/></C>") +
           z_report(3, 2, "<IO T=\"0\" SMI=\"500\" SMO=\"0\"/>")},
      // A voided sale may or may not be counted.
      {rule::z_counts, z_report(1, 1) + sale(2, 1) + z_report(3, 2, shift_of_sales(1, 3)),
       z_report(1, 1) + sale(2, 1) + receipt(3, "<P N=\"1\" SM=\"5\"/><E N=\"2\" NO=\"2\" SM=\"5\" VD=\"1\"/>") +
           z_report(4, 2, shift_of_sales(1, 2))},
  };
  for (const rule_case& c : cases) {
    const std::set<std::string> expected = {rule_id(c.expected)};
    // The faulty tape must yield exactly the expected rule, and its clean twin must yield no
    // finding at all.
    EXPECT_EQ(rules_found(audit_tape(tape(c.faulty))), expected) << c.faulty;
    EXPECT_EQ(rules_found(audit_tape(tape(c.clean))), std::set<std::string>{}) << c.clean;
  }
}

TEST(AuditRules, FindingsCarryTheDocumentAndBothSums) {
  const audit_report report = audit_tape(tape(receipt(
      7, "<P N=\"1\" SM=\"53100\"/><E N=\"2\" NO=\"3\" SM=\"53156\"/><M N=\"3\" SM=\"53156\"/>")));
  // The receipt's line sum is 531.00, but E claims 531.56.
  ASSERT_EQ(report.findings.size(), 1u);
  const finding& f = report.findings.front();
  EXPECT_EQ(f.what, rule::receipt_total);
  EXPECT_EQ(f.di, 7);
  EXPECT_EQ(f.kind, document_kind::sale);
  EXPECT_EQ(f.number, 3);
  // The date is DI 7's TS from document(), and both sums show money followed by their whole units.
  EXPECT_EQ(f.date, "20240115170000");
  EXPECT_EQ(f.expected, "531.00 (53100)");
  EXPECT_EQ(f.found, "531.56 (53156)");
  EXPECT_TRUE(report.has_errors());
  EXPECT_EQ(report.tallies[static_cast<std::size_t>(rule::receipt_total)].findings, 1);
}

TEST(AuditRules, DocumentsTheRulesCannotJudgeAreNotCheckedNotErrors) {
  const auto not_checked = [](const audit_report& report, rule r) {
    return report.tallies[static_cast<std::size_t>(r)].not_checked;
  };
  // A receipt of an unknown type, and a VD naming no line before it.
  const audit_report receipts = audit_tape(tape(
      document(1, "<C T=\"7\"><P N=\"1\" SM=\"5\"/><E N=\"2\" NO=\"1\" SM=\"99\"/></C>") +
      receipt(2, "<P N=\"1\" SM=\"5\"/><VD N=\"2\" NI=\"9\"/><E N=\"3\" NO=\"2\" SM=\"99\"/><M N=\"4\" SM=\"99\"/>")));
  EXPECT_TRUE(receipts.findings.empty());
  EXPECT_EQ(not_checked(receipts, rule::receipt_total), 2);
  // A shift whose start is not on the tape, and one with a document missing.
  const audit_report shifts =
      audit_tape(tape(sale(1, 1) + z_report(2, 1, shift_of_sales(5, 9)) + sale(4, 3) + z_report(5, 2)));
  // DI 3 and receipt 2 are missing, so only the numbering rules report.
  EXPECT_EQ(rules_found(shifts), (std::set<std::string>{"numbering.di-gap", "numbering.receipt-gap"}));
  // The first shift starts before the tape and the second lacks a document, so both shifts are not
  // checked. The gap findings still leave has_errors false.
  EXPECT_EQ(not_checked(shifts, rule::z_shift_totals), 2);
  EXPECT_EQ(not_checked(shifts, rule::z_counts), 2);
  EXPECT_FALSE(shifts.has_errors());
}

// The scope DI 3..4 counts two documents, yet the Z-report at DI 4 is reconciled against the one
// at DI 2. Its shift holds one sale while its totals claim two, which gives z.shift-totals.
TEST(AuditRules, TheScopeLimitsTheReportNotWhatTheRulesSee) {
  // The Z-report at DI 4 is reconciled against the one at DI 2, outside the range.
  const std::string text = tape(sale(1, 1) + z_report(2, 1) + sale(3, 2) + z_report(4, 2, shift_of_sales(2, 1)));
  audit_scope scope;
  scope.first_di = 3;
  scope.last_di = 4;
  const audit_report report = audit_tape(text, scope);
  EXPECT_EQ(report.documents, 2);
  EXPECT_EQ(rules_found(report), (std::set<std::string>{"z.shift-totals"}));
  audit_scope dates;
  dates.since = "202401151200";
  dates.until = "202401151359";
  // The dates are compared to the minute: 12:00..13:59 covers DI 2 at 12:00 and DI 3 at 13:00.
  EXPECT_EQ(audit_tape(text, dates).documents, 2);
}

// A truncated text, SM "12a" and C T="x" each throw walk_error instead of producing a report.
TEST(AuditRules, AnUnreadableTapeIsAFailureNotAReport) {
  for (const std::string& text : {std::string("<RQ><DAT"), tape(receipt(1, "<P N=\"1\" SM=\"12a\"/>")),
                                 tape(document(1, "<C T=\"x\"/>"))}) {
    EXPECT_THROW(audit_tape(text), ejscope::walk_error) << text;
  }
}

TEST(AuditUnits, TextsBecomeWholeCountsRoundedHalfUp) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"1250", 1250}, {" 12.5 ", 13}, {"-12.5", -13}, {"+7", 7}, {"16777217", 16777217}, {"1e3", 1000},
      {"", std::nullopt}, {"abc", std::nullopt}, {"inf", std::nullopt}, {"1e300", std::nullopt}, {"100000000000", 100000000000}, {"100000000001", std::nullopt}, {"--1", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(to_units(text), expected) << text;
  // rounded_product(a, b, d) rounds a·b / d half up: 4990·1250 / 1000 = 6237.5 gives 6238, 0.5
  // gives 1 and 0.4 gives 0. An overflowing product gives nothing.
  EXPECT_EQ(rounded_product(4990, 1250, 1000), 6238);
  EXPECT_EQ(rounded_product(-4990, 1250, 1000), -6238);
  EXPECT_EQ(rounded_product(std::int64_t{1} << 62, 4, 1000), std::nullopt);
  EXPECT_EQ(rounded_product(5, 100, 1000), 1);
  EXPECT_EQ(rounded_product(4, 100, 1000), 0);
  // Prints units as money with two decimals, keeping the sign: -5 becomes -0.05.
  EXPECT_EQ(money_text(53156), "531.56");
  EXPECT_EQ(money_text(-5), "-0.05");
  EXPECT_EQ(money_text(1249900), "12499.00");
}

}  // namespace
