// The simulator's tapes add up: every rule of the audit passes on them.
#include <gtest/gtest.h>

#include "audit/tape_audit.h"
#include "sim/simulator.h"

namespace {

using namespace ejscope::audit;

TEST(SimTapeAudit, AGeneratedTapeAuditsClean) {
  const audit_report report = audit_tape(ejscope::sim::make_tape(2000));
  EXPECT_EQ(report.documents, 2000);
  EXPECT_TRUE(report.findings.empty()) << report_lines(report).front();
  // Every Z-report but the first (whose shift starts before the tape) is reconciled.
  const rule_tally& shifts = report.tallies[static_cast<std::size_t>(rule::z_shift_totals)];
  EXPECT_EQ(shifts.checked, 199);
  EXPECT_EQ(shifts.not_checked, 1);
  EXPECT_EQ(report.tallies[static_cast<std::size_t>(rule::z_counts)].checked, 199);
  // 1,800 receipts less the 106 voided, which are checked for nothing.
  EXPECT_EQ(report.tallies[static_cast<std::size_t>(rule::receipt_total)].checked, 1694);
  EXPECT_EQ(report.tallies[static_cast<std::size_t>(rule::receipt_total)].not_checked, 0);
}

}  // namespace
