#pragma once
// Tapes generated from a seed, for the benchmarks and for the tests that
// compare the document-by-document walk with the walk of the whole DOM.
#include <random>
#include <string>

#include "text/cp1251.h"

namespace ejscope::testing {

struct tape_shape {
  unsigned seed = 0;  // 0: the number of documents
  // Markup a tape may hold beside its documents, which the outline of the
  // envelope has to step over: a document type declaration, comments and
  // processing instructions (some holding tags) between and inside the
  // documents, CDATA sections holding end tags, attribute values with ">",
  // "/" and entities, single quotes, blanks inside tags, unknown elements,
  // and now and then a document without its `MAC`.
  bool varied_markup = false;
};

// A register's day: receipts of one to six items with their taxes and
// payments, now and then a return, a cancelled receipt or a cash-in, and a
// Z-report with all four sections after every forty documents.
inline std::string generated_tape(int documents, tape_shape shape = {}) {
  std::mt19937 random(shape.seed != 0 ? shape.seed : static_cast<unsigned>(documents));
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto now_and_then = [&](int one_in) { return shape.varied_markup && pick(1, one_in) == 1; };
  const std::string names[] = {"Хліб пшеничний", "Молоко 2,5% 0,9 л", "Кава мелена натуральна смажена, пакет 250 г",
                               "Цукор", "Сир твердий ваговий", "Вода мінеральна 1,5 л"};
  const std::string odd_names[] = {"Сік &quot;Сад&quot; 1 л &gt; 0,5 л", "Пиво 0,5/1 л > 4%", "Олія &amp; оцет",
                                   "&#1062;ибуля"};
  const std::string between[] = {"\r\n", "<!-- зміна 1: <DAT DI=\"0\"> -->\r\n", "<?mark shift=\"2\"?>",
                                 "  \t\r\n  ", "<!---->"};
  std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";
  if (shape.varied_markup) xml += "<!DOCTYPE RQ>\r\n<!-- tape -->\r\n";
  xml += "<RQ V=\"1\">\r\n";
  int receipt_no = 0, z_no = 0;
  for (int di = 1; di <= documents; ++di) {
    const std::string stamp = "202401" + std::to_string(10 + di % 18) + "1" + std::to_string(di % 10) + "3000";
    xml += "<DAT FN=\"3000012345\" TN=\"ПН 123456789012\" ZN=\"KV40001234\" DI=\"" + std::to_string(di) +
           "\" DT=\"0\" V=\"1\"" + (now_and_then(4) ? " >" : ">");
    if (now_and_then(5)) xml += "<!-- </DAT> -->";
    if (di % 40 == 0) {
      xml += "<Z NO=\"" + std::to_string(++z_no) + "\">";
      xml += "<TXS TX=\"1\" TS=\"20230101000000\" TXPR=\"20\" TXI=\"220252\" TXO=\"1623\" SMI=\"1321510\" SMO=\"9740\"/>";
      xml += "<TXS TX=\"2\" TS=\"20230101000000\" TXPR=\"7\" TXI=\"428\" DTPR=\"5\" DTI=\"300\" SMI=\"6536\" SMO=\"0\"/>";
      xml += "<M T=\"0\" NM=\"ГОТІВКА\" SMI=\"24990\" SMO=\"9740\"/><M T=\"2\" NM=\"КАРТКА\" SMI=\"53156\" SMO=\"0\"/>";
      xml += "<IO T=\"0\" NM=\"ГОТІВКА\" SMI=\"50000\" SMO=\"40000\" SMT=\"25250\"/><NC NI=\"38\" NO=\"1\"/></Z>";
    } else {
      const int kind = pick(0, 19);
      const int type = kind == 0 ? 1 : kind == 1 ? 2 : 0;
      xml += "<C T=\"" + std::to_string(type) + "\" CN=\"1\" " +
             (now_and_then(3) ? "ON='Петренко \"старший\"'>" : "ON=\"Петренко\">");
      int n = 0, total = 0;
      if (type == 2) {
        xml += "<I N=\"" + std::to_string(++n) + "\" T=\"0\" NM=\"ГОТІВКА\" SM=\"50000\"/>";
      } else {
        for (int items = pick(1, 6); items > 0; --items) {
          const int price = pick(100, 50000), quantity = pick(0, 3) * 1000;
          const int sum = quantity == 0 ? price : price * quantity / 1000;
          total += sum;
          const std::string& name = now_and_then(4) ? odd_names[pick(0, 3)] : names[pick(0, 5)];
          xml += "<P N=\"" + std::to_string(++n) + "\" C=\"1001\" CD=\"4820000000011\" NM=\"" + name + "\" SM=\"" +
                 std::to_string(sum) + "\"" +
                 (quantity ? " Q=\"" + std::to_string(quantity) + "\" PRC=\"" + std::to_string(price) + "\"" : "") +
                 " TX=\"" + std::to_string(pick(1, 2)) + "\"" + (now_and_then(5) ? " />" : "/>");
          if (now_and_then(6)) xml += "<EXT KIND=\"акциз\"><MARK>4820</MARK><?scan ok?></EXT>";
        }
        if (now_and_then(4)) xml += "<L N=\"" + std::to_string(++n) + "\"><![CDATA[Дякуємо! </L> <C> & ]]></L>";
      }
      xml += "<E N=\"" + std::to_string(++n) + "\" NO=\"" + std::to_string(++receipt_no) + "\" SM=\"" +
             std::to_string(total) + "\" TS=\"" + stamp + "\" CS=\"1\" VD=\"" + (kind == 2 ? "1" : "0") + "\" NS=\"" +
             std::to_string(z_no + 1) + "\"><TX TX=\"1\" TXPR=\"20\" TXSM=\"" + std::to_string(total / 6) +
             "\"/></E>";
      if (type != 2) {
        xml += "<M N=\"" + std::to_string(++n) + "\" T=\"0\" NM=\"ГОТІВКА\" SM=\"" + std::to_string(total + 100) +
               "\" RM=\"100\"/>";
      }
      xml += now_and_then(5) ? "</C\r\n>" : "</C>";
    }
    xml += "<TS>" + stamp + "</TS></DAT>";
    if (now_and_then(3)) xml += between[pick(0, 4)];
    if (!now_and_then(25)) xml += "<MAC DI=\"" + std::to_string(di) + "\" NT=\"1\">MTAx</MAC>";
    xml += now_and_then(3) ? between[pick(0, 4)] : "\r\n";
  }
  xml += "</RQ>\r\n";
  if (shape.varied_markup) xml += "<!-- end of tape -->\r\n";
  return ejscope::text::utf8_to_cp1251(xml);
}

}  // namespace ejscope::testing
