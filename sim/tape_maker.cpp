#include <chrono>
#include <cstdio>
#include <string>

#include "sim/simulator.h"
#include "text/cp1251.h"

namespace ejscope::sim {

namespace {

constexpr const char* fiscal_number = "3000123456";
constexpr const char* serial_number = "KV0000001";
constexpr const char* taxpayer = "ПН 123456789012";

// Date and time YYYYMMDDhhmmss of the k-th document: ten minutes apart from
// 01.03.2016 08:00.
std::string timestamp(int k) {
  using namespace std::chrono;
  const sys_time<minutes> moment = sys_days{year{2016} / March / 1} + hours{8} + minutes{10L * k};
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss time{moment - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d00", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
  return text;
}

// Sums in and out (sales and returns) of a shift.
struct in_out {
  long long in = 0, out = 0;
};

// What the receipts of a shift add up to, for the Z-report that closes it.
struct shift_totals {
  in_out turnover, tax, cash, card;
  int sales = 0, returns = 0;
};

// A receipt of one item at 20% VAT included: every seventh a return, every
// eleventh with a 10% discount, every thirteenth paid by card (else in cash,
// with change up to the next hryvnia on a sale), every seventeenth voided.
// The tax is the VAT of the total to within a kopeck (truncated).
std::string receipt(int number, int k, const std::string& ts, shift_totals& shift) {
  const int price = 1000 + (k * 37) % 9000;
  const int quantity = 1000 * (1 + k % 3);
  const int sum = price * (1 + k % 3);
  const bool is_return = k % 7 == 3, by_card = k % 13 == 4, voided = k % 17 == 6;
  const int discount = k % 11 == 5 ? sum / 10 : 0;
  const int total = sum - discount;
  const int tax = total / 6;
  const int change = is_return || by_card ? 0 : (100 - total % 100) % 100;
  if (!voided) {
    auto add = [&](in_out& sums, long long value) { (is_return ? sums.out : sums.in) += value; };
    add(shift.turnover, total);
    add(shift.tax, tax);
    add(by_card ? shift.card : shift.cash, total);
    ++(is_return ? shift.returns : shift.sales);
  }
  char discount_line[160] = "";
  if (discount > 0)
    std::snprintf(discount_line, sizeof discount_line, "<D N=\"2\" TR=\"1\" TY=\"1\" PR=\"10\" SM=\"%d\" TX=\"1\"/>",
                  discount);
  const int m = discount > 0 ? 3 : 2;
  char text[1024];
  std::snprintf(text, sizeof text,
                "<C T=\"%d\" CN=\"1\" ON=\"Касир1\">"
                "<P N=\"1\" C=\"%d\" CD=\"48200000%05d\" NM=\"Хліб пшеничний %d\" SM=\"%d\" Q=\"%d\" PRC=\"%d\" TX=\"1\"/>"
                "%s<M N=\"%d\" T=\"%d\" NM=\"%s\" SM=\"%d\" RM=\"%d\"/>"
                "<E N=\"%d\" NO=\"%d\" SM=\"%d\" TX=\"1\" TXPR=\"20\" TXSM=\"%d\" TXAL=\"0\" CS=\"1\" VD=\"%d\" NS=\"%d\"/>"
                "</C><TS>%s</TS>",
                is_return ? 1 : 0, 100 + k % 50, k % 100000, k, sum, quantity, price, discount_line, m,
                by_card ? 2 : 0, by_card ? "КАРТКА" : "ГОТІВКА", total + change, change, m + 1, number, total, tax,
                voided ? 1 : 0, k % 1000 + 1, ts.c_str());
  return text;
}

// The Z-report of a shift: its turnover by tax and by payment form, and its counts.
std::string z_report(int z_number, const std::string& ts, const shift_totals& shift) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "<Z NO=\"%d\">"
                "<TXS TX=\"1\" TS=\"%.8s\" TXPR=\"20\" TXI=\"%lld\" TXO=\"%lld\" DTPR=\"0\" DTI=\"0\" DTO=\"0\" TXTY=\"0\" TXAL=\"0\" SMI=\"%lld\" SMO=\"%lld\"/>"
                "<M T=\"0\" NM=\"ГОТІВКА\" SMI=\"%lld\" SMO=\"%lld\"/>"
                "<M T=\"2\" NM=\"КАРТКА\" SMI=\"%lld\" SMO=\"%lld\"/>"
                "<IO T=\"0\" NM=\"ГОТІВКА\" SMI=\"0\" SMO=\"0\" SMT=\"%lld\"/>"
                "<NC NI=\"%d\" NO=\"%d\"/>"
                "</Z><TS>%s</TS>",
                z_number, ts.c_str(), shift.tax.in, shift.tax.out, shift.turnover.in, shift.turnover.out, shift.cash.in,
                shift.cash.out, shift.card.in, shift.card.out, shift.cash.in - shift.cash.out, shift.sales,
                shift.returns, ts.c_str());
  return text;
}

}  // namespace

std::string make_tape(int n) {
  std::string tape = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<RQ V=\"1\">\n";
  int z_number = 0;
  int receipt_number = 0;
  shift_totals shift;
  for (int k = 1; k <= n; ++k) {
    const std::string ts = timestamp(k);
    char open_tag[256];
    std::snprintf(open_tag, sizeof open_tag, "<DAT DI=\"%d\" DT=\"0\" FN=\"%s\" TN=\"%s\" V=\"1\" ZN=\"%s\">", k, fiscal_number,
                  taxpayer, serial_number);
    tape += open_tag;
    if (k % 10 == 0) {
      tape += z_report(++z_number, ts, shift);
      shift = {};
    } else {
      tape += receipt(++receipt_number, k, ts, shift);
    }
    char mac[128];
    std::snprintf(mac, sizeof mac, "</DAT><MAC DI=\"%d\" NT=\"1\">%08X%08X</MAC>\n", k, 0x5A5A0000u + static_cast<unsigned>(k),
                  static_cast<unsigned>(k) * 2654435761u);
    tape += mac;
  }
  tape += "</RQ>\n";
  return text::utf8_to_cp1251(tape);
}

}  // namespace ejscope::sim
