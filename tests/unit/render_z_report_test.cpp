// The Z-report, byte for byte, and its bookkeeping of the reports shown.
#include <gtest/gtest.h>

#include "render/render_error.h"
#include "render/z_report_layout.h"
#include "render_support.h"

namespace ejscope {
namespace {

using render_testing::blanks;
using render_testing::row;
using render_testing::row2;
using render_testing::utf8_lines;
using render_testing::w;
using render_testing::z_document;

// The dashed line the first test expects twice at the end of a Z-report: two blanks, then 38
// dashes, 40 characters in all.
const std::string rule = "  " + std::string(38, '-');
// The tax row printed when a section has no tax totals: 0.00 ending at column 24 and again at
// column 34.
const std::string zero_taxes = blanks(20) + "0.00" + blanks(6) + "0.00";

// Renders one Z-report with fiscal number FN0001 at step 0 into a fresh display and fresh maps,
// which are then dropped, and returns its lines as UTF-8 for comparison.
std::vector<std::string> z_lines(const document& d, const register_header& header = {}) {
  display_lines display;
  number_map z_doc_map, fetched_z;
  render_z_report(display, d, "FN0001", header, 0, z_doc_map, fetched_z);
  return utf8_lines(display);
}

// A tax total with rate 20 and start time 20160101000000, which the rate list shows as 01.01.2016;
// amounts are in hundredths, so 300 prints as 3.00.
z_tax_total tax(std::string tx, float smi, float txi) {
  z_tax_total e;
  e.TX = std::move(tx);
  e.TS = "20160101000000";
  e.TXPR = 20;
  e.SMI = smi;
  e.TXI = txi;
  return e;
}

// Marks the tax section present and stores the total at the next free slot, advancing txs_count
// past it.
void add_tax(z_report& z, z_tax_total e) {
  z.has_txs = true;
  z.txs_lines[z.txs_count++] = std::move(e);
}

// Report number 15 comes from NO, and 31.03.2016 22:00 comes from the document's TS
// 20160331220000.
TEST(RenderZReport, WithoutSectionsPrintsTheFixedZeroLines) {
  EXPECT_EQ(z_lines(z_document(15)),
            (std::vector<std::string>{"          ДП \"Компанія KORVA\"", "                м.Київ", "           ПН 12345",
                                      "     ЗН ZN0001  ФН FN0001", "           Z-звіт N 15", "              ЗАГАЛОМ",
                                      "  ------        Податок       Обіг", zero_taxes, "  Чеків продажу 0", zero_taxes,
                                      "  Чеків повернення 0", "  Податок     від ",
                                      row("", "31.03.2016  22:00", 37, 43), "         ФІСКАЛЬНИЙ ЧЕК", rule, rule}));
}

// Amounts are hundredths: 5000 prints as 50.00 and 100 as 1.00. The total row adds each column,
// 100+250=350 as 3.50 and 5000+7000=12000 as 120.00. Returns end at column 24, sales at 37.
TEST(RenderZReport, WritesPaymentRowsAndTheirSums) {
  document d = z_document(1);
  z_report& z = d.z_reports[0];
  z.has_z_m = true;
  z.z_m_count = 2;
  z.z_m_lines[0] = z_payment_total{0, w("ГОТІВКА"), 5000, 100};
  z.z_m_lines[1] = z_payment_total{2, w("КАРТКА"), 7000, 250};
  const auto lines = z_lines(d);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 10),
            (std::vector<std::string>{"  ------      Повернення    Продаж", row2("  ГОТІВКА", "1.00", 24, "50.00", 37, 44),
                                      row2("  КАРТКА", "2.50", 24, "70.00", 37, 43),
                                      row2("  ВСЬОГО", "3.50", 24, "120.00", 37, 54)}));
}

// 13107201 hundredths is 131072.01. Near 2^17, floats are 1/64 apart, so as a float it becomes
// 131072.015625 and prints as 131072.02, while the tax row of the same amount keeps 131072.01.
TEST(RenderZReport, PaymentRowsAndSumsAreRoundedToFloatsTheOtherAmountsAreNot) {
  document d = z_document(1);
  z_report& z = d.z_reports[0];
  z.has_z_m = true;
  z.z_m_count = 1;
  z.z_m_lines[0] = z_payment_total{0, "X", 13107201, 0};
  add_tax(z, tax("1", 13107201, 0));
  const auto lines = z_lines(d);
  EXPECT_EQ(lines[7], row2("  X", "0.00", 24, "131072.02", 37, 38));
  EXPECT_EQ(lines[8], row2("  ВСЬОГО", "0.00", 24, "131072.02", 37, 54));
  EXPECT_EQ(lines[10], row2("  ДОД. A", "0.00", 24, "131072.01", 37, 43));
}

TEST(RenderZReport, WritesCashInAndOutWithTheCashInTheTill) {
  document d = z_document(1);
  z_report& z = d.z_reports[0];
  z.has_io = true;
  z.io_count = 2;
  z.io_lines[0] = z_cash_total{0, w("ГОТІВКА"), 50000, 40000, 10000};
  z.io_lines[1] = z_cash_total{1, "X", 100, 0, 100};
  const auto lines = z_lines(d);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 11),
            (std::vector<std::string>{"  ------         Видача     Внесок", row2("  ГОТІВКА", "400.00", 24, "500.00", 37, 44),
                                      row("  Готівка в касі", "100.00", 37, 72), row2("  X", "0.00", 24, "1.00", 37, 38),
                                      row("  Готівка в касі", "1.00", 37, 72)}));
}

// SMI 12500 and TXI 2000 give 125.00 and 20.00; the excise row shows DTI 500 as 5.00 against
// 125.00 minus 20.00, that is 105.00. The two receipt-count lines print their numbers back to
// back, 12 then 3 as 123 and 1 then 0 as 10, and DTPR 5 and 3 appear as 5.00% and 3.00% in the
// rate list.
TEST(RenderZReport, WritesSalesReturnsAndRatesByTax) {
  document d = z_document(1);
  z_report& z = d.z_reports[0];
  z_tax_total excise = tax("4", 12500, 2000);
  excise.DTI = 500;
  excise.DTPR = 5;
  excise.DTO = 100;
  excise.SMO = 1000;
  add_tax(z, excise);
  z_tax_total next_is_star = tax("5", 100, 10);
  next_is_star.DTPR = 3;
  next_is_star.DTI = 10;
  add_tax(z, next_is_star);
  add_tax(z, tax("1", 300, 50));
  z.has_nc = true;
  z.nc_count = 2;
  z.nc_lines[0] = z_receipt_counts{12, 1};
  z.nc_lines[1] = z_receipt_counts{3, 0};
  const auto lines = z_lines(d);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.end() - 4),
            (std::vector<std::string>{
                "  ------        Податок       Обіг",
                row2("  ДОД. Г", "5.00", 24, "105.00", 37, 43),
                row2("  ДОД. Д", "20.00", 24, "125.00", 37, 43),
                row2("  ДОД. Д", "0.10", 24, "0.90", 37, 43),
                row2("  ДОД. *", "0.10", 24, "1.00", 37, 43),
                row2("  ДОД. A", "0.50", 24, "3.00", 37, 43),
                "  Чеків продажу 123",
                row2("  ВІД. Г", "1.00", 24, "10.00", 37, 43),
                row2("  ВІД. Д", "0.00", 24, "0.00", 37, 43),
                row2("  ВІД. A", "0.00", 24, "0.00", 37, 43),
                "  Чеків повернення 10",
                row("  Податок     від ", "01.01.2016  ", 37, 53),
                row("    Акцизний збір (Вк2) Г = ", "5.00%", 37, 63),
                row("            ПДВ_Д (Вкл) Д = ", "20.00%", 37, 63),
                row("    Акцизний збір (Вк2) Д = ", "3.00%", 37, 63),
                row("            ПДВ_* (Вкл) * = ", "20.00%", 37, 63),
                row("            ПДВ_A (Вкл) A = ", "20.00%", 37, 63),
            }));
}

// The register's header lines replace the fixed company lines; only the first of them is printed,
// so the tax number follows at once.
TEST(RenderZReport, PrintsOneRegisterHeaderLineFewerThanAReceipt) {
  register_header header{{w("ТОВ Ромашка"), w("Київ")}, 1};
  const auto lines = z_lines(z_document(1), header);
  EXPECT_EQ(lines[0], "             ТОВ Ромашка");
  EXPECT_EQ(lines[1], "           ПН 12345");
}

// Rendering at step 3 maps step 3 to report 15 in z_doc_map and counts report 15 once in
// fetched_z.
TEST(RenderZReport, RecordsWhichReportWasShownAtWhichStep) {
  document d = z_document(15);
  display_lines display;
  number_map z_doc_map, fetched_z;
  render_z_report(display, d, "", {}, 3, z_doc_map, fetched_z);
  EXPECT_EQ(z_doc_map.get(3), 15);
  EXPECT_EQ(fetched_z.get(15), 1);
  render_z_report(display, d, "", {}, 4, z_doc_map, fetched_z);  // the smallest key holding 15 is 3, not 0
  EXPECT_EQ(z_doc_map.get(4), 15);

  // When the smallest key already holding 15 is 0, step 5 is mapped to 0 instead of 15, and
  // nothing is counted as fetched.
  number_map held_at_zero, fetched;
  held_at_zero.set(0, 15);
  render_z_report(display, d, "", {}, 5, held_at_zero, fetched);
  EXPECT_EQ(held_at_zero.get(5), 0);
  EXPECT_FALSE(fetched.has_entries());
}

// The maps are written before the tax section is read, so the throw on TX "x" still leaves step 2
// mapped to report 7 and report 7 counted once.
TEST(RenderZReport, StopsAtATaxTextThatIsNotAnIntegerAfterItsBookkeeping) {
  document d = z_document(7);
  add_tax(d.z_reports[0], tax("x", 100, 10));
  display_lines display;
  number_map z_doc_map, fetched_z;
  try {
    render_z_report(display, d, "", {}, 2, z_doc_map, fetched_z);
    // Reached only if rendering returns normally.
    ADD_FAILURE() << "no error";
  } catch (const render_error& error) {
    EXPECT_STREQ(error.what(), "'x' is not a valid integer value");
  }
  EXPECT_EQ(display.size(), 7u);  // up to the tax heading
  EXPECT_EQ(z_doc_map.get(2), 7);
  EXPECT_EQ(fetched_z.get(7), 1);
}

}  // namespace
}  // namespace ejscope
