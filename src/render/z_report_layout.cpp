/*
 * Lays out one Z-report document as display lines. A short-lived writer holds the display, the
 * document and the document's first Z-report slot. It appends, in order: the header, the number
 * line, the optional payment and cash sections, sales and returns per tax with the receipt
 * counters, the tax date, the rates, the document date and the closing lines. A section whose has_
 * flag is clear is skipped, or is replaced by a fixed zero row or a "0" counter.
 */
#include "render/z_report_layout.h"

#include "render/number_text.h"
#include "render/slot_access.h"
#include "render/text_rules.h"

namespace ejscope {
namespace {

// Its value x picks the row's tax letter. When a line also carries excise, x + 1 picks the letter
// of the second row.
long long tax_number(const z_tax_total& e) { return integer_value(e.TX); }

// A row of the two amount columns: left ending at column 24, right at 37.
std::string two_columns(std::string line, std::string_view left, std::string_view right) {
  overlay_field(line, left, column_kind::left_amount);
  overlay_field(line, right, column_kind::right_amount);
  return line;
}

// Holds references only, so it must not outlive the display or the document it was built on.
class z_report_writer {
 public:
  z_report_writer(display_lines& display, const document& d)
      : display_(display), d_(d), z_(element_at(d.z_reports, 0)) {}

  void write(const std::string& first_fn, const register_header& header, int pass_counter, number_map& z_doc_map,
             number_map& fetched_z) {
    // These labels are built once, on the first call, and shared by every later report.
    static const std::string number_word = std::string(11, ' ') + win("Z-звіт N ");
    static const std::string overall = std::string(14, ' ') + win("ЗАГАЛОМ");
    static const std::string tax_heading = win("  ------        Податок       Обіг");
    static const std::string sales_count = win("  Чеків продажу ");
    static const std::string returns_count = win("  Чеків повернення ");
    static const std::string fiscal = std::string(9, ' ') + win("ФІСКАЛЬНИЙ ЧЕК");

    document_header(display_, d_, first_fn, header_source::z_report, header);
    const int no = truncate_number(z_.NO);
    // Example: report number 57 at pass_counter 3 sets z_doc_map[3] to 57 and fetched_z[57] to 1.
    // Nothing is recorded when key 0 already maps to 57.
    if (z_doc_map.smallest_key_of(no) != 0) {
      z_doc_map.set(pass_counter, no);
      fetched_z.set(no, 1);
    }
    display_.append_joined({number_word, std::to_string(no)});
    display_.append(overall);
    if (z_.has_z_m) payments();
    if (z_.has_io) cash_in_out();
    display_.append(tax_heading);
    sales_by_tax();
    // NI is written after the sales rows and NO after the returns rows. So each count sits beneath
    // the section it counts.
    display_.append_joined({sales_count, counters(&z_receipt_counts::NI)});
    returns_by_tax();
    display_.append_joined({returns_count, counters(&z_receipt_counts::NO)});
    tax_date();
    if (z_.has_txs) rates();
    // Eight blanks then the document's date, right-aligned in the right amount column.
    std::string date_line = field_line_of({"        "});
    overlay_field(date_line, date_text(d_.TS.text, true), column_kind::right_amount);
    display_.append(std::move(date_line));
    display_.append(fiscal);
    // Two rule lines close every report.
    display_.append(rule_line());
    display_.append(rule_line());
  }

 private:
  // Visits slots 0 to count - 1. The count comes from the report's own field, not from the map,
  // and a count of 0 or less visits nothing.
  template <class T, class F>
  void for_each(const slot_map<T>& map, int count, F&& visit) const {
    for (int k = 0; k < count; ++k) visit(element_at(map, k));
  }

  // The payment rows and their sums are rounded to 32-bit floats.
  void payments() {
    static const std::string heading = win("  ------      Повернення    Продаж");
    static const std::string total = win("  ВСЬОГО") + std::string(11, ' ');
    // Returns go in the left column and sales in the right, matching the heading. The totals are
    // summed across every payment line.
    display_.append(heading);
    float returned = 0;
    float sold = 0;
    for_each(z_.z_m_lines, z_.z_m_count, [&](const z_payment_total& e) {
      display_.append(two_columns(field_line_of({"  ", e.NM}), amount_text(e.SMO), amount_text(e.SMI)));
      returned += static_cast<float>(hundredths(e.SMO));
      sold += static_cast<float>(hundredths(e.SMI));
    });
    display_.append(two_columns(field_line_of({total}), fixed_text(returned, 2), fixed_text(sold, 2)));
  }

  void cash_in_out() {
    static const std::string heading = win("  ------         Видача     Внесок");
    static const std::string in_cash = win("  Готівка в касі") + std::string(21, ' ');
    display_.append(heading);
    // Each cash line gives two rows. The first has its name, with the issued amount (SMO) on the
    // left and the deposit (SMI) on the right. The second has the cash-in-hand amount (SMT) on the
    // right.
    for_each(z_.io_lines, z_.io_count, [&](const z_cash_total& e) {
      display_.append(
          two_columns(field_line_of({"  ", e.NM}), amount_text_extended(e.SMO), amount_text_extended(e.SMI)));
      std::string line = field_line_of({in_cash});
      overlay_field(line, amount_text_extended(e.SMT), column_kind::right_amount);
      display_.append(std::move(line));
    });
  }

  // Stands in for the sales rows and for the returns rows alike when the report has no tax lines.
  void no_tax_line() { display_.append("                    0.00      0.00"); }

  void sales_by_tax() {
    static const std::string added = win("  ДОД. ");
    if (!z_.has_txs) return no_tax_line();
    for_each(z_.txs_lines, z_.txs_count, [&](const z_tax_total& e) {
      const long long x = tax_number(e);
      // A line with excise is split into two rows. The first, under letter x, shows DTI and SMI
      // minus TXI, computed in long double; for example, SMI 120.00 and TXI 20.00 give 100.00. The
      // second, under letter x + 1, shows TXI and SMI.
      if (e.DTI != 0) {
        display_.append(two_columns(field_line_of({added, tax_letter(x)}), amount_text_extended(e.DTI),
                                       amount_text_extended(static_cast<long double>(e.SMI) - e.TXI)));
        display_.append(two_columns(field_line_of({added, tax_letter(x + 1)}), amount_text_extended(e.TXI),
                                       amount_text_extended(e.SMI)));
      } else {
        display_.append(two_columns(field_line_of({added, tax_letter(x)}), amount_text_extended(e.TXI),
                                       amount_text_extended(e.SMI)));
      }
    });
  }

  void returns_by_tax() {
    static const std::string returned = win("  ВІД. ");
    if (!z_.has_txs) return no_tax_line();
    for_each(z_.txs_lines, z_.txs_count, [&](const z_tax_total& e) {
      display_.append(two_columns(field_line_of({returned, tax_letter(tax_number(e))}), amount_text_extended(e.DTO),
                                     amount_text_extended(e.SMO)));
    });
  }

  // Every counter's number written one after the other, or "0" without any.
  std::string counters(float z_receipt_counts::*field) const {
    // With several counter lines their numbers are joined with no separator. For example, 3 and 12
    // give "312".
    if (!z_.has_nc) return "0";
    std::string text;
    for_each(z_.nc_lines, z_.nc_count, [&](const z_receipt_counts& e) { text += whole_text(e.*field); });
    return text;
  }

  void tax_date() {
    static const std::string tax_from = win("  Податок     від ");
    std::string line = field_line_of({tax_from});
    // Only the first tax line's time is shown. Without tax lines, the label stands alone.
    if (z_.has_txs) {
      overlay_field(line, date_text(element_at(z_.txs_lines, 0).TS, false), column_kind::right_amount);
    }
    display_.append(std::move(line));
  }

  void rates() {
    static const std::string excise = win("    Акцизний збір (Вк2) ");
    static const std::string vat = std::string(12, ' ') + win("ПДВ_");
    static const std::string included = win(" (Вкл) ");
    for_each(z_.txs_lines, z_.txs_count, [&](const z_tax_total& e) {
      const long long x = tax_number(e);
      const std::string* letter = &tax_letter(x);
      // When there is an excise rate, its line takes letter x and the VAT line moves to x + 1, as
      // in the sales rows.
      if (e.DTPR != 0) {
        std::string line = field_line_of({excise, *letter, " = "});
        overlay_field(line, line_of({rate_text(e.DTPR), "%"}), column_kind::right_amount);
        display_.append(std::move(line));
        letter = &tax_letter(x + 1);
      }
      std::string line = field_line_of({vat, *letter, included, *letter, " = "});
      overlay_field(line, line_of({rate_text(e.TXPR), "%"}), column_kind::right_amount);
      display_.append(std::move(line));
    });
  }

  display_lines& display_;
  const document& d_;
  const z_report& z_;
};

}  // namespace

void render_z_report(display_lines& display, const document& d, const std::string& first_fn,
                     const register_header& header, int pass_counter, number_map& z_doc_map, number_map& fetched_z) {
  // The writer is a temporary that lives only for this one report.
  z_report_writer(display, d).write(first_fn, header, pass_counter, z_doc_map, fetched_z);
}

}  // namespace ejscope
