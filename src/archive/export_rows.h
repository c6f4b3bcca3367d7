#pragma once
// The rows `ejscope export` writes, read from archived documents. What one
// row is, per --what:
//   documents  one archived document (receipt or Z-report): fiscal_number,
//              factory_number, kind, number, di, datetime, type, sum
//   lines      one sale line (P) of a receipt: fiscal_number, factory_number,
//              receipt, datetime, type, line, code, barcode, name, quantity,
//              price, sum, tax
//   payments   one payment (M) of a receipt: fiscal_number, factory_number,
//              receipt, datetime, type, line, form, name, sum
//   z          one Z-report: fiscal_number, factory_number, z_report,
//              datetime, sales, returns, receipts, return_receipts
// Amounts are decimals with two places (the register writes hundredths),
// quantities with three (thousandths), dates ISO 8601, texts UTF-8.
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_document.h"

namespace ejscope {

enum class export_what { documents, lines, payments, z };

struct export_field {
  enum class form { text, integer, decimal } as = form::text;
  std::string value;  // UTF-8; an integer or decimal text when not form::text (empty: unknown)
};

struct export_table {
  std::vector<std::string> columns;
  std::vector<std::vector<export_field>> rows;
};

// The column names of the rows of `what`.
std::vector<std::string> export_columns(export_what what);

// Appends the rows one document gives (none when the document has no such
// rows or its text cannot be read).
void append_export_rows(const archive_document& doc, export_what what, std::vector<std::vector<export_field>>& rows);

// A whole number of hundredths ("1234", "-5", also "1234.0") as "12.34";
// `places` 3 for thousandths. Empty when the text is no such number.
std::string fixed_decimal(const std::string& text, int places);

}  // namespace ejscope
