// The rows of `ejscope export` per --what in both forms, read from archived
// documents whose names hold quotes, commas and line breaks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "archive/archive_document.h"
#include "archive/export_format.h"
#include "archive/export_rows.h"
#include "text/cp1251.h"

namespace ejscope {
namespace {

// Converts the UTF-8 text to cp1251 before reading, as the archive reader is fed the register's
// bytes. A failed read marks the test as failed with the reader's problem, but an empty document
// is still returned so the remaining cases run.
archive_document read(const std::string& utf8) {
  archive_reader reader;
  archive_reading r = reader.read(text::utf8_to_cp1251(utf8));
  EXPECT_TRUE(r.document) << r.problem;
  return r.document.value_or(archive_document{});
}

// The opening DAT tag shared by both documents. Its FN and ZN become the fiscal_number and
// factory_number columns of every row, and DI 7 becomes the di column.
const std::string dat_open = "<DAT DI=\"7\" DT=\"0\" FN=\"3000123456\" TN=\"ПН 1\" V=\"1\" ZN=\"KV0000001\">";
// Closes DAT and appends the MAC element that every archived document must carry; archive_test's
// "no MAC" case shows that a text without one is refused.
const std::string mac = "</DAT><MAC DI=\"7\" NT=\"1\">0011</MAC>";

// A return receipt: a name with a comma, quotes and a line break, a line without a barcode.
archive_document return_receipt() {
  return read(dat_open +
              "<C T=\"1\"><P N=\"1\" C=\"12\" CD=\"4820\" NM=\"Хліб, &quot;житній&quot;&#10;нарізний\" SM=\"2550\" "
              "Q=\"1500\" PRC=\"1700\" TX=\"1\"/><P N=\"2\" C=\"13\" NM=\"Вода\" SM=\"5\" Q=\"1000\" PRC=\"5\" "
              "TX=\"2\"/><M N=\"3\" T=\"0\" NM=\"ГОТІВКА, каса 1\" SM=\"2555\"/><E N=\"4\" NO=\"12\" SM=\"2555\" "
              "TX=\"1\" TXPR=\"20\" TXSM=\"424\" CS=\"1\"/></C><TS>20160301081000</TS>" + mac);
}

// Sales of 1500.99 are the SMI values of both payment forms added together: 150000 + 99 = 150099.
// Returns of 12.00 come from SMO 1200. NC NI 9 and NO 1 give the receipt and return-receipt
// counts.
archive_document z_report() {
  return read(dat_open +
              "<Z NO=\"1\"><M T=\"0\" NM=\"ГОТІВКА\" SMI=\"150000\" SMO=\"1200\"/><M T=\"1\" NM=\"КАРТКА\" "
              "SMI=\"99\" SMO=\"0\"/><NC NI=\"9\" NO=\"1\"/></Z><TS>20160301094000</TS>" + mac);
}

// The header is written first, then the rows of the receipt followed by those of the Z-report.
// Each `what` draws rows only from the documents it applies to: lines and payments from the
// receipt, z from the Z-report, documents from both. The same column list drives the header and
// every row, so the fields follow the header's order.
std::string exported(export_what what, export_format format) {
  std::ostringstream out;
  const std::vector<std::string> columns = export_columns(what);
  write_export_header(columns, format, out);
  std::vector<std::vector<export_field>> rows;
  for (const archive_document& doc : {return_receipt(), z_report()}) append_export_rows(doc, what, rows);
  for (const auto& row : rows) write_export_row(columns, row, format, out);
  return out.str();
}

TEST(ArchiveExport, RowsPerWhatInCsvAndJsonLines) {
  const struct {
    export_what what;
    export_format format;
    const char* expected;
  } cases[] = {
      {export_what::documents, export_format::csv,
       "fiscal_number,factory_number,kind,number,di,datetime,type,sum\r\n"
       "3000123456,KV0000001,receipt,12,7,2016-03-01T08:10:00,return,25.55\r\n"
       "3000123456,KV0000001,z-report,1,7,2016-03-01T09:40:00,z-report,1500.99\r\n"},
      {export_what::lines, export_format::csv,
       "fiscal_number,factory_number,receipt,datetime,type,line,code,barcode,name,quantity,price,sum,tax\r\n"
       "3000123456,KV0000001,12,2016-03-01T08:10:00,return,1,12,4820,\"Хліб, \"\"житній\"\"\nнарізний\",1.500,"
       "17.00,25.50,1\r\n"
       "3000123456,KV0000001,12,2016-03-01T08:10:00,return,2,13,,Вода,1.000,0.05,0.05,2\r\n"},
      {export_what::payments, export_format::csv,
       "fiscal_number,factory_number,receipt,datetime,type,line,form,name,sum\r\n"
       "3000123456,KV0000001,12,2016-03-01T08:10:00,return,3,0,\"ГОТІВКА, каса 1\",25.55\r\n"},
      {export_what::z, export_format::csv,
       "fiscal_number,factory_number,z_report,datetime,sales,returns,receipts,return_receipts\r\n"
       "3000123456,KV0000001,1,2016-03-01T09:40:00,1500.99,12.00,9,1\r\n"},
      {export_what::documents, export_format::json,
       "{\"fiscal_number\":\"3000123456\",\"factory_number\":\"KV0000001\",\"kind\":\"receipt\",\"number\":12,"
       "\"di\":7,\"datetime\":\"2016-03-01T08:10:00\",\"type\":\"return\",\"sum\":25.55}\n"
       "{\"fiscal_number\":\"3000123456\",\"factory_number\":\"KV0000001\",\"kind\":\"z-report\",\"number\":1,"
       "\"di\":7,\"datetime\":\"2016-03-01T09:40:00\",\"type\":\"z-report\",\"sum\":1500.99}\n"},
      {export_what::lines, export_format::json,
       "{\"fiscal_number\":\"3000123456\",\"factory_number\":\"KV0000001\",\"receipt\":12,\"datetime\":"
       "\"2016-03-01T08:10:00\",\"type\":\"return\",\"line\":1,\"code\":\"12\",\"barcode\":\"4820\",\"name\":"
       "\"Хліб, \\\"житній\\\"\\nнарізний\",\"quantity\":1.500,\"price\":17.00,\"sum\":25.50,\"tax\":\"1\"}\n"
       "{\"fiscal_number\":\"3000123456\",\"factory_number\":\"KV0000001\",\"receipt\":12,\"datetime\":"
       "\"2016-03-01T08:10:00\",\"type\":\"return\",\"line\":2,\"code\":\"13\",\"barcode\":\"\",\"name\":"
       "\"Вода\",\"quantity\":1.000,\"price\":0.05,\"sum\":0.05,\"tax\":\"2\"}\n"},
      {export_what::payments, export_format::json,
       "{\"fiscal_number\":\"3000123456\",\"factory_number\":\"KV0000001\",\"receipt\":12,\"datetime\":"
       "\"2016-03-01T08:10:00\",\"type\":\"return\",\"line\":3,\"form\":0,\"name\":\"ГОТІВКА, каса 1\","
       "\"sum\":25.55}\n"},
      {export_what::z, export_format::json,
       "{\"fiscal_number\":\"3000123456\",\"factory_number\":\"KV0000001\",\"z_report\":1,\"datetime\":"
       "\"2016-03-01T09:40:00\",\"sales\":1500.99,\"returns\":12.00,\"receipts\":9,\"return_receipts\":1}\n"},
  };
  for (const auto& k : cases) {
    // Labels a failing case by folding its two enum values into one number.
    SCOPED_TRACE(static_cast<int>(k.what) * 2 + static_cast<int>(k.format));
    EXPECT_EQ(exported(k.what, k.format), k.expected);
  }
}

// A fraction made only of zeros is dropped, so "7.00" reads as 7 and gives "0.07". "-0" loses its
// sign. Leading zeros vanish. Any other fraction, an exponent, a lone sign, an empty text or a
// value beyond 64 bits gives "".
TEST(ArchiveExport, FixedDecimalsOfWholeNumbersOnly) {
  const struct {
    const char* text;
    int places;
    const char* expected;
  } cases[] = {
      {"2550", 2, "25.50"}, {"5", 2, "0.05"},   {"0", 2, "0.00"},      {"-5", 2, "-0.05"},   {"-0", 2, "0.00"},
      {"1500", 3, "1.500"}, {"7.00", 2, "0.07"}, {"007", 0, "7"},      {"12.5", 2, ""},      {"", 2, ""},
      {"1e3", 2, ""},       {"-", 2, ""},        {"9223372036854775807000", 2, ""},
  };
  for (const auto& k : cases) EXPECT_EQ(fixed_decimal(k.text, k.places), k.expected) << k.text;
}

}  // namespace
}  // namespace ejscope
