// The sale receipt and the service receipt, byte for byte.
#include <gtest/gtest.h>

#include <functional>

#include "render/receipt_layout.h"
#include "render/render_error.h"
#include "render/text_rules.h"
#include "render_support.h"
#include "text/base64.h"

namespace ejscope {
namespace {

using render_testing::add_end;
using render_testing::add_line;
using render_testing::blanks;
using render_testing::receipt_document;
using render_testing::row;
using render_testing::row2;
using render_testing::utf8_lines;
using render_testing::w;

// A two-blank margin followed by 38 dashes, 40 characters in all, as it appears below the cash
// desk and at the end of each receipt.
const std::string rule = "  " + std::string(38, '-');
// The footer number line of a fresh receipt_document: NO and NS zero-padded to nine and six
// digits, then the date and time from TS. It is 37 characters plus ten blanks, the 47 windows-1251
// bytes that the footer test checks on every line.
const std::string footer_zero = "  000000000 000000  31.03.2016  14:30" + blanks(10);

// Renders receipt 0 of `d` with the fiscal number "FN0001", which reappears in the header as "ФН
// FN0001", and converts the display back to UTF-8 for comparison.
std::vector<std::string> sale_lines(const document& d, bool show_quantity_form = false,
                                    const register_header& header = {}) {
  display_lines display;
  render_sale_receipt(display, d, "FN0001", header, show_quantity_form);
  return utf8_lines(display);
}

// The lines between the opening block (header, cash desk, rule) and the
// closing block (footer, kind line, two rules) of a receipt of `T` 0.
std::vector<std::string> body_of(const std::vector<std::string>& lines) {
  // Fewer than ten lines cannot hold both fixed blocks. A marker line makes the comparison fail
  // readably instead of building an iterator range that runs backwards.
  if (lines.size() < 10) return {"(receipt too short)"};
  // Six opening lines (five header lines and the rule) and four closing lines (footer, kind line,
  // two rules) are cut off. The bare receipt in the header test has exactly ten lines, so its body
  // is empty.
  return {lines.begin() + 6, lines.end() - 4};
}

// Sums and prices are in hundredths and quantities in thousandths: SM 2500 prints "25.00", Q 2000
// prints "2.000" and PRC 1250 prints "12.50". With Q left at 0 no quantity line is written. TX "1"
// comes out as the letter A.
sale item(std::string_view name, float sm, float q = 0, float prc = 0, std::string tx = "1") {
  sale s;
  s.NM = w(name);
  s.SM = sm;
  s.Q = q;
  s.PRC = prc;
  s.TX = std::move(tx);
  return s;
}

// The expected lines below show that TY 0 prints the value as a sum and TY 1 as a percent. SM is
// the amount printed on the right, so 100 gives "1.00".
discount_line up_down(float tr, float ty, float pr, float sm, std::string tx) {
  discount_line u;
  u.TR = tr;
  u.TY = ty;
  u.PR = pr;
  u.SM = sm;
  u.TX = std::move(tx);
  return u;
}

// One body test: a fill that changes receipt 0, the quantity-form flag passed to the renderer, and
// the body lines it must produce.
struct body_case {
  const char* name;
  std::function<void(receipt&)> fill;
  bool show_quantity_form;
  std::vector<std::string> expected;
};

// Seventy Cyrillic letters, one byte each in windows-1251. Wrapping at 34 therefore splits it into
// 34, 34 and 2 characters.
std::string name70() {
  std::string n;
  for (int i = 0; i < 7; ++i) n += "Абвгдежзий";
  return n;
}
// Characters [from, from + count) of a UTF-8 name, counted in windows-1251 bytes.
std::string part(const std::string& utf8, std::size_t from, std::size_t count) {
  // The cut is made in windows-1251 bytes, so offsets count Cyrillic characters and not UTF-8
  // bytes.
  return text::cp1251_to_utf8(w(utf8).substr(from, count));
}

TEST(RenderSaleReceipt, LaysOutEveryKindOfItemLine) {
  const std::string n70 = name70();
  // A 33-character name fits on one line, but the value written at its right end covers its last
  // three characters.
  const std::string n33 = part(n70, 0, 33);
  // 45 characters: longer than one line, which shows how CP differs from P in the cases below.
  const std::string n45 = part(n70, 0, 45);
  // In the first case, quantity 2000 times price 1250 gives "2.000. X 12.50 = 25.00 A" on its own
  // line after the three name lines. CP prints the same quantity 3000 as whole units, "3.".
  const std::vector<body_case> cases = {
      {"P with quantity wraps its name at 34",
       [&](receipt& r) { add_line(r, r.p_lines, r.p_count, line_kinds::P, item(n70, 2500, 2000, 1250)); }, false,
       {"  " + part(n70, 0, 34), "  " + part(n70, 34, 34), "  " + part(n70, 68, 2),
        row("  2.000. X 12.50 =", "25.00 A", 39, 53)}},
      {"P without quantity",
       [&](receipt& r) { add_line(r, r.p_lines, r.p_count, line_kinds::P, item(n70, 2500)); }, false,
       {"  " + part(n70, 0, 34), "  " + part(n70, 34, 34), row("  " + part(n70, 68, 2), "25.00 A", 39, 46)}},
      {"P without quantity, show_quantity_form form",
       [&](receipt& r) { add_line(r, r.p_lines, r.p_count, line_kinds::P, item(n70, 2500)); }, true,
       {"  " + part(n70, 0, 34), "  " + part(n70, 34, 34),
        row("  " + part(n70, 68, 2), " 1.000 X 25.00 = 25.00A", 38, 46)}},
      {"a name rest of 33 characters is partly covered by the value",
       [&](receipt& r) { add_line(r, r.p_lines, r.p_count, line_kinds::P, item(n33, 2500)); }, false,
       {row("  " + part(n33, 0, 30), "25.00 A", 39, 42)}},
      {"CP keeps its whole name and ignores the show_quantity_form form",
       [&](receipt& r) { add_line(r, r.cp_lines, r.cp_count, line_kinds::CP, item(n45, 2500)); }, true,
       {"  " + part(n45, 0, 30) + "25.00 A" + part(n45, 37, 8) + blanks(7)}},
      {"CP with quantity in whole units",
       [&](receipt& r) { add_line(r, r.cp_lines, r.cp_count, line_kinds::CP, item(n45, 3750, 3000, 1250)); }, false,
       {"  " + n45, row("  3. X 12.50 =", "37.50 A", 39, 49)}},
      {"discount by a sum on the sum",
       [](receipt& r) { add_line(r, r.d_lines, r.d_count, line_kinds::D, up_down(1, 0, 0, 100, "1")); }, false,
       {row("    Знижка  на Суму", "-1.00 A", 39, 54)}},
      {"discount in percent on the tax",
       [](receipt& r) { add_line(r, r.d_lines, r.d_count, line_kinds::D, up_down(2, 1, 10, 100, "1")); }, false,
       {row("    Знижка -10.00% на Податок", "-1.00 A", 39, 64)}},
      {"discount without a tax text is marked *",
       [](receipt& r) { add_line(r, r.d_lines, r.d_count, line_kinds::D, up_down(3, 1, 5, 100, "")); }, false,
       {row("    Знижка -5.00%", "-1.00 *", 39, 52)}},
      {"surcharge in percent",
       [](receipt& r) { add_line(r, r.s_lines, r.s_count, line_kinds::S, up_down(1, 1, 5, 50, "2")); }, false,
       {row("    Надбавка 5.00%", "0.50 Б", 39, 53)}},
      {"surcharge by a sum",
       [](receipt& r) { add_line(r, r.s_lines, r.s_count, line_kinds::S, up_down(1, 0, 5, 50, "")); }, false,
       {row("    Надбавка 5.00", "0.50 *", 39, 52)}},
      {"cash in and cash out have no margin",
       [](receipt& r) {
         // 50000 hundredths prints "500.00". The cash-out line gets a minus sign, and neither line
         // carries a tax letter.
         add_line(r, r.i_lines, r.i_count, line_kinds::I, cash_line{1, 0, "", 50000});
         add_line(r, r.o_lines, r.o_count, line_kinds::O, cash_line{2, 0, "", 40000});
       },
       false, {row("  Внесок", "500.00", 37, 43), row("  Видача", "-400.00", 37, 43)}},
      {"text and service lines",
       [](receipt& r) {
         add_line(r, r.l_lines, r.l_count, line_kinds::L, comment_line{1, w("Дякуємо!")});
         add_line(r, r.h_lines, r.h_count, line_kinds::H, service_info_line{2, "0", "BarBitLine", "4820000000011"});
         // The explicit length keeps the trailing NUL in the encoded value. The QR value is
         // printed decoded, with the newline and the NUL each shown as '?'.
         add_line(r, r.h_lines, r.h_count, line_kinds::H,
                  service_info_line{3, "0", "QR", text::base64_encode(std::string("hi\nthere\0", 9))});
       },
       false, {"  Дякуємо!", "  BarBitLine 4820000000011", "  QR hi?there?"}},
      {"lines come in the order of their numbers, not of their kinds",
       [](receipt& r) {
         add_line(r, r.s_lines, r.s_count, line_kinds::S, up_down(1, 1, 5, 50, "1"));
         add_line(r, r.p_lines, r.p_count, line_kinds::P, item("Хліб", 1850));
       },
       false, {row("    Надбавка 5.00%", "0.50 A", 39, 53), row("  Хліб", "18.50 A", 39, 48)}},
      {"a line without a number prints nothing",
       [](receipt& r) {
         add_line(r, r.l_lines, r.l_count, line_kinds::L, comment_line{1, "one"});
         // With number 0, and with key 2 removed from line_order below, this second comment line
         // has no place in the order and is not printed.
         add_line(r, r.l_lines, r.l_count, line_kinds::L, comment_line{0, "two"});
         r.line_order.erase(2);
       },
       false, {"  one"}},
  };
  // Each case starts from a fresh document, so lines from earlier cases never leak into the next
  // one.
  for (const auto& c : cases) {
    document d = receipt_document();
    c.fill(d.receipts[0]);
    EXPECT_EQ(body_of(sale_lines(d, c.show_quantity_form)), c.expected) << c.name;
  }
}

// The body here is the whole totals block. It ends with two rules after a tax line taken from the
// end record itself, but with one rule after tax lines taken from TX elements.
TEST(RenderSaleReceipt, WritesTheTotalsSection) {
  const std::vector<body_case> cases = {
      {"one tax line from the end record",
       [](receipt& r) {
         auto& e = add_end(r);
         // SM 1250 prints "12.50", TXPR 20 prints "20.00%" and TXSM 208 prints "2.08", all under
         // tax letter A.
         e.SM = 1250, e.TX = "1", e.TXPR = 20, e.TXSM = 208;
       },
       false,
       {rule, row("  Сума", "12.50", 37, 56), row2("       ПДВ_A A =", "20.00%", 22, "2.08", 37, 52), rule, rule}},
      {"one tax line per TX element, then one rule line",
       [](receipt& r) {
         auto& e = add_end(r);
         // Once has_tx is set, the tax lines come from the first tx_count entries of tx_lines. TX
         // "2" prints letter Б, and the shorter "7.00%" leaves an extra blank before it.
         e.SM = 1250, e.has_tx = true, e.tx_count = 2;
         e.tx_lines[0] = tx{"1", 20, 208, 0, 0, 0, 0};
         e.tx_lines[1] = tx{"2", 7, 50, 0, 0, 0, 0};
       },
       false,
       {rule, row("  Сума", "12.50", 37, 56), row2("       ПДВ_A A =", "20.00%", 22, "2.08", 37, 52),
        row2("       ПДВ_Б Б = ", "7.00%", 22, "0.50", 37, 52), rule}},
      {"excise",
       [](receipt& r) {
         auto& e = add_end(r);
         // With TXAL set, the VAT line takes DTPR/DTSM (20%, "2.00") and a second excise line with
         // letter Д takes TXPR/TXSM (5%, "0.60").
         e.SM = 1250, e.TX = "1", e.TXAL = 1, e.DTPR = 20, e.DTSM = 200, e.TXPR = 5, e.TXSM = 60;
       },
       false,
       {rule, row("  Сума", "12.50", 37, 56), row2("       ПДВ_A A =", "20.00%", 22, "2.00", 37, 52),
        row2("  Акцз. збір Д = ", "5.00%", 22, "0.60", 37, 52), rule, rule}},
  };
  for (const auto& c : cases) {
    document d = receipt_document();
    c.fill(d.receipts[0]);
    EXPECT_EQ(body_of(sale_lines(d)), c.expected) << c.name;
  }
}

TEST(RenderSaleReceipt, WritesPaymentsWithCreditAndChange) {
  document d = receipt_document();
  receipt& r = d.receipts[0];
  // A sum of 10000 and change of 3010 print "100.00" and then a "Решта" line of "-30.10".
  add_line(r, r.m_lines, r.m_count, line_kinds::M, payment_line{1, 0, 10000, 3010, w("ГОТІВКА"), ""});
  // Type 3 with a transaction text adds "Транзакція N" and the transaction number on two lines of
  // their own. The third payment, also type 3 but named in lower case, gets no such lines in the
  // expected output.
  add_line(r, r.m_lines, r.m_count, line_kinds::M, payment_line{2, 3, 12500, 0, w("КРЕДИТ"), "123456"});
  add_line(r, r.m_lines, r.m_count, line_kinds::M, payment_line{3, 3, 100, 0, w("Кредит"), "999"});
  EXPECT_EQ(body_of(sale_lines(d)),
            (std::vector<std::string>{row("  ГОТІВКА", "100.00", 37, 50), row("  Решта", "-30.10", 37, 42),
                                      row("  КРЕДИТ", "125.00", 37, 49), "  Транзакція N", "  123456",
                                      row("  Кредит", "1.00", 37, 49)}));
}

TEST(RenderSaleReceipt, OpensWithHeaderAndCashDeskAndClosesWithFooter) {
  document d = receipt_document();
  // A receipt with no lines has exactly the ten lines of the opening and closing blocks: five
  // header lines, the rule, the footer, the kind line and two rules.
  EXPECT_EQ(sale_lines(d), (std::vector<std::string>{"          ДП \"Компанія KORVA\"", "                м.Київ",
                                                     "           ПН 12345", "     ЗН ZN0001  ФН FN0001",
                                                     "         Оля Каса05", rule, footer_zero,
                                                     "         ФІСКАЛЬНИЙ ЧЕК", rule, rule}));
  // Desk numbers below 10 get a leading zero, and that includes -3, which prints "0-3".
  const std::vector<std::pair<int, std::string>> desks = {
      {0, "Каса00"}, {7, "Каса07"}, {10, "Каса10"}, {12, "Каса12"}, {-3, "Каса0-3"}};
  for (const auto& [cn, text] : desks) {
    d.receipts[0].CN = cn;
    EXPECT_EQ(sale_lines(d)[4], "         Оля " + text) << cn;
  }
}

TEST(RenderSaleReceipt, WritesTheFooterNumberLine) {
  struct footer_case {
    float no;
    std::int16_t ns;
    std::string ts;
    std::string expected;
  };
  const std::vector<footer_case> cases = {
      {1234567, 42, "20160331143005", "  001234567 000042  31.03.2016  14:30" + blanks(10)},
      {1234567, -5, "20160331143005", "  001234567 0000-5  31.03.2016  14:30" + blanks(10)},
      {15, 32767, "20160331143005", "  000000015 032767  31.03.2016  14:30" + blanks(10)},
      {12.5f, 1, "20160331143005", "  0000012.5 000001  31.03.2016  14:30" + blanks(10)},
      {1e10f, 1, "20160331143005", "10000000000 000001  31.03.2016  14:30" + blanks(10)},
      {3, 1, "2016", row("  000000003 000001", "..2016  :", 37, 47)},
  };
  for (const auto& c : cases) {
    document d = receipt_document();
    // With VD set, nothing is written between the cash-desk rule and the footer, so the footer is
    // the third line from the end.
    add_end(d.receipts[0]).VD = 1;  // the cancelled form writes no totals
    d.receipts[0].end.NO = c.no;
    d.receipts[0].end.NS = c.ns;
    d.TS.text = c.ts;
    const auto lines = sale_lines(d);
    EXPECT_EQ(lines[lines.size() - 3], c.expected) << c.no;
    // The width holds in windows-1251 bytes for every case, including the overflowing number.
    EXPECT_EQ(w(lines[lines.size() - 3]).size(), 47u);
  }
}

TEST(RenderSaleReceipt, MarksReturnsCancellationsAndServiceReceipts) {
  struct kind_case {
    float T;
    float VD;
    std::vector<std::string> after_desk;  // from the rule below the cash desk
  };
  // The expected lines, each starting at index 5, show the following. T 1 adds "ПОВЕРНЕННЯ" and a
  // rule before the footer and names the receipt "ВИДАТКОВИЙ". T 3 writes no kind line, and T 0.5
  // prints like 0. A cancellation adds its line before the footer and drops the kind line for T 0
  // but keeps it for T 1.
  const std::vector<kind_case> cases = {
      {0, 0, {rule, footer_zero, "         ФІСКАЛЬНИЙ ЧЕК", rule, rule}},
      {1, 0, {rule, "               ПОВЕРНЕННЯ", rule, footer_zero, "         ВИДАТКОВИЙ ЧЕК", rule, rule}},
      {2, 0, {rule, footer_zero, "         СЛУЖБОВИЙ ЧЕК", rule, rule}},
      {3, 0, {rule, footer_zero, rule, rule}},
      {0.5f, 0, {rule, footer_zero, "         ФІСКАЛЬНИЙ ЧЕК", rule, rule}},
      {0, 1, {rule, "       * ЧЕК АНУЛЬОВАНО *", footer_zero, rule, rule}},
      {1, 1, {rule, "               ПОВЕРНЕННЯ", rule, "       * ЧЕК АНУЛЬОВАНО *", footer_zero,
              "         ВИДАТКОВИЙ ЧЕК", rule, rule}},
      // A service receipt requested as a sale receipt: no totals, payments kept.
      {2, 0, {rule, row("  ГОТІВКА", "1.00", 37, 50), footer_zero, "         СЛУЖБОВИЙ ЧЕК", rule, rule}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    document d = receipt_document(c.T);
    receipt& r = d.receipts[0];
    // Cancelled and service receipts get an end record with a sum and tax text. The service
    // receipt still prints no totals from it.
    if (c.VD != 0 || c.T == 2) {
      auto& e = add_end(r);
      e.VD = c.VD, e.SM = 100, e.TX = "1";
    }
    // Only the last case gets a payment, so the two T 2 cases differ only by it.
    if (i == cases.size() - 1) add_line(r, r.m_lines, r.m_count, line_kinds::M, payment_line{2, 0, 100, 0, w("ГОТІВКА"), ""});
    const auto lines = sale_lines(d);
    // Index 5 skips the five header lines and keeps everything from the rule below the cash desk.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), c.after_desk) << "case " << i;
  }
}

TEST(RenderSaleReceipt, StopsAtATaxTextThatIsNotAnInteger) {
  struct stop_case {
    std::function<void(receipt&)> fill;
    std::string message;
    std::size_t lines_kept;
  };
  const std::vector<stop_case> cases = {
      {[](receipt& r) {
         add_line(r, r.l_lines, r.l_count, line_kinds::L, comment_line{1, "kept"});
         add_line(r, r.p_lines, r.p_count, line_kinds::P, item("Name", 100, 0, 0, ""));
         add_line(r, r.l_lines, r.l_count, line_kinds::L, comment_line{3, "lost"});
       },
       "'' is not a valid integer value", 7},
      {[](receipt& r) { add_line(r, r.cp_lines, r.cp_count, line_kinds::CP, item("Name", 100, 1000, 100, " ")); },
       "' ' is not a valid integer value", 7},  // the name line is written, the quantity line is not
      {[](receipt& r) {
         auto& e = add_end(r);
         // The rule and the sum line are written before the TX entry fails, so six plus two lines
         // remain.
         e.has_tx = true, e.tx_count = 1;  // tx_lines[0] keeps its default text, one blank
       },
       "' ' is not a valid integer value", 8},
      {[](receipt& r) { add_end(r).TX = "x"; }, "'x' is not a valid integer value", 8},
      {[](receipt& r) { add_end(r).VD = 1, r.end.NO = 1e12f; }, "Range check error", 7},
  };
  for (const auto& c : cases) {
    document d = receipt_document();
    c.fill(d.receipts[0]);
    display_lines display;
    try {
      render_sale_receipt(display, d, "FN0001", {}, false);
      // Reached only when rendering returned without the expected error.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const render_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
    // The display keeps every line written before the error, so lines_kept fixes where each case
    // stops.
    EXPECT_EQ(display.size(), c.lines_kept) << c.message;
  }
}

TEST(RenderServiceReceipt, UsesTheFixedHeaderAndWholeQuantities) {
  document d = receipt_document(2);
  receipt& r = d.receipts[0];
  add_line(r, r.p_lines, r.p_count, line_kinds::P, item("Товар", 2500, 2000, 1250));
  add_line(r, r.p_lines, r.p_count, line_kinds::P, item("Товар", 2500));
  // A QR line prints only its value, without the "QR" name.
  add_line(r, r.h_lines, r.h_count, line_kinds::H, service_info_line{3, "0", "QR", "plain"});
  add_line(r, r.i_lines, r.i_count, line_kinds::I, cash_line{4, 0, "", 100});
  auto& e = add_end(r);
  e.NO = 77, e.CS = 3, e.SM = 100, e.TX = "1";
  add_line(r, r.m_lines, r.m_count, line_kinds::M, payment_line{6, 0, 100, 0, w("ГОТІВКА"), ""});

  display_lines display;
  render_service_receipt(display, d, "FN0001");
  // The expected lines show: no cashier; quantities in whole units ("2."); no totals and no
  // payment line; and a footer with no NS field. That footer is 2+9+9+10+2+5+17 = 54 bytes.
  EXPECT_EQ(utf8_lines(display),
            (std::vector<std::string>{"          ДП \"Компанія KORVA\"", "                м.Київ", "           ПН 12345",
                                      "     ЗН ZN0001  ФН FN0001", "            Каса03", rule, "  Товар",
                                      row("  2. X 12.50 =", "25.00 A", 39, 49), row("  Товар", "25.00 A", 39, 49),
                                      "  plain", row("  Внесок", "1.00", 37, 43),
                                      "  000000077" + blanks(9) + "31.03.2016  14:30" + blanks(17),
                                      "         СЛУЖБОВИЙ ЧЕК", rule, rule}));
  EXPECT_EQ(display.line(11).size(), 54u);
  e.CS = 12.7f;
  display.clear();
  render_service_receipt(display, d, "FN0001");
  EXPECT_EQ(text::cp1251_to_utf8(display.line(4)), "            Каса12");
}

}  // namespace
}  // namespace ejscope
