/*
 * Builds a deterministic tape of the given number of documents as one XML text. The seed is the
 * document count, so equal counts give equal tapes. Under the RQ root, each document number DI
 * gets one DAT line. That line holds either a Z element (every fortieth number) or a C receipt,
 * then a TS stamp and a MAC element, and ends in CRLF. The text is assembled in UTF-8 and
 * converted to windows-1251 only at the end, matching the declared encoding.
 */
#pragma once
// The tapes the benchmarks walk and render, generated from a seed.
#include <random>
#include <string>

#include "text/cp1251.h"

namespace ejscope::bench {

// A register's day: receipts of one to six items with their taxes and
// payments, now and then a return, a cancelled receipt or a cash-in, and a
// Z-report with all four sections after every forty documents.
inline std::string generated_tape(int documents) {
  std::mt19937 random(static_cast<unsigned>(documents));
  // Both bounds are inclusive, so pick(0, 19) yields twenty equally likely values, all drawn from
  // the one seeded engine in call order.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const std::string names[] = {"Хліб пшеничний", "Молоко 2,5% 0,9 л", "Кава мелена натуральна смажена, пакет 250 г",
                               "Цукор", "Сир твердий ваговий", "Вода мінеральна 1,5 л"};
  std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<RQ V=\"1\">\r\n";
  int receipt_no = 0, z_no = 0;
  for (int di = 1; di <= documents; ++di) {
    // A worked stamp for di = 25: day 10 + 25 % 18 = 17 and hour "1" + "5", giving
    // "20240117153000". Days stay within 10…27 and hours within 10…19.
    const std::string stamp = "202401" + std::to_string(10 + di % 18) + "1" + std::to_string(di % 10) + "3000";
    xml += "<DAT FN=\"3000012345\" TN=\"ПН 123456789012\" ZN=\"KV40001234\" DI=\"" + std::to_string(di) +
           "\" DT=\"0\" V=\"1\">";
    if (di % 40 == 0) {
      xml += "<Z NO=\"" + std::to_string(++z_no) + "\">";
      // These Z sections are the same fixed text in every Z-report; none of them depends on the
      // receipts before it.
      xml += "<TXS TX=\"1\" TS=\"20230101000000\" TXPR=\"20\" TXI=\"220252\" TXO=\"1623\" SMI=\"1321510\" SMO=\"9740\"/>";
      xml += "<TXS TX=\"2\" TS=\"20230101000000\" TXPR=\"7\" TXI=\"428\" DTPR=\"5\" DTI=\"300\" SMI=\"6536\" SMO=\"0\"/>";
      xml += "<M T=\"0\" NM=\"ГОТІВКА\" SMI=\"24990\" SMO=\"9740\"/><M T=\"2\" NM=\"КАРТКА\" SMI=\"53156\" SMO=\"0\"/>";
      xml += "<IO T=\"0\" NM=\"ГОТІВКА\" SMI=\"50000\" SMO=\"40000\" SMT=\"25250\"/><NC NI=\"38\" NO=\"1\"/></Z>";
    } else {
      // Kind 0 gives type 1 and kind 1 gives type 2; every other kind gives type 0. Kind 2
      // additionally marks the receipt with VD="1" below.
      const int kind = pick(0, 19);
      const int type = kind == 0 ? 1 : kind == 1 ? 2 : 0;
      xml += "<C T=\"" + std::to_string(type) + "\" CN=\"1\" ON=\"Петренко\">";
      int n = 0, total = 0;
      if (type == 2) {
        xml += "<I N=\"" + std::to_string(++n) + "\" T=\"0\" NM=\"ГОТІВКА\" SM=\"50000\"/>";
      } else {
        for (int items = pick(1, 6); items > 0; --items) {
          // A quantity of 0 leaves out Q and PRC, and the sum is the price. Otherwise, for
          // example, price 1234 with quantity 2000 gives 1234 * 2000 / 1000 = 2468. The largest
          // product, 50000 * 3000, still fits in an int.
          const int price = pick(100, 50000), quantity = pick(0, 3) * 1000;
          const int sum = quantity == 0 ? price : price * quantity / 1000;
          total += sum;
          xml += "<P N=\"" + std::to_string(++n) + "\" C=\"1001\" CD=\"4820000000011\" NM=\"" + names[pick(0, 5)] +
                 "\" SM=\"" + std::to_string(sum) + "\"" +
                 (quantity ? " Q=\"" + std::to_string(quantity) + "\" PRC=\"" + std::to_string(price) + "\"" : "") +
                 " TX=\"" + std::to_string(pick(1, 2)) + "\"/>";
        }
      }
      // NS is the number of the next Z-report. TXSM is the integer total / 6, so 2468 gives 411.
      xml += "<E N=\"" + std::to_string(++n) + "\" NO=\"" + std::to_string(++receipt_no) + "\" SM=\"" +
             std::to_string(total) + "\" TS=\"" + stamp + "\" CS=\"1\" VD=\"" + (kind == 2 ? "1" : "0") + "\" NS=\"" +
             std::to_string(z_no + 1) + "\"><TX TX=\"1\" TXPR=\"20\" TXSM=\"" + std::to_string(total / 6) +
             "\"/></E>";
      // The payment is always the total plus 100, with RM recording that 100.
      if (type != 2) {
        xml += "<M N=\"" + std::to_string(++n) + "\" T=\"0\" NM=\"ГОТІВКА\" SM=\"" + std::to_string(total + 100) +
               "\" RM=\"100\"/>";
      }
      xml += "</C>";
    }
    xml += "<TS>" + stamp + "</TS></DAT><MAC DI=\"" + std::to_string(di) + "\" NT=\"1\">MTAx</MAC>\r\n";
  }
  xml += "</RQ>\r\n";
  return ejscope::text::utf8_to_cp1251(xml);
}

}  // namespace ejscope::bench
