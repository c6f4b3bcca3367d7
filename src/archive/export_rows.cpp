/*
 * Turns archived documents into export rows. A documents row comes straight from the stored
 * archive_document fields. Line, payment and Z-report rows come from parsing the document's XML
 * again with pugixml. Every row starts with the fiscal and factory numbers, and the order of the
 * pushed fields has to match export_columns for the same export_what, because the writers pair
 * fields and columns by index. fixed_decimal turns whole-number texts of hundredths or thousandths
 * into decimal strings, and gives an empty value, written as unknown, for anything else.
 */
#include "archive/export_rows.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string_view>

#include "text/cp1251.h"

namespace ejscope {

namespace {

using form = export_field::form;

export_field plain(std::string value) { return {form::text, std::move(value)}; }
export_field integer(std::int64_t value) { return {form::integer, std::to_string(value)}; }
// places 2 reads the attribute as hundredths, 3 as thousandths; an absent attribute reads as ""
// and so gives an empty, unknown field.
export_field decimal(const pugi::xml_node& node, const char* name, int places = 2) {
  return {form::decimal, fixed_decimal(node.attribute(name).value(), places)};
}
export_field attribute(const pugi::xml_node& node, const char* name) {
  return plain(text::cp1251_to_utf8(node.attribute(name).value()));
}
// An attribute that must be a whole number (a line or form number).
export_field whole(const pugi::xml_node& node, const char* name) {
  // With places 0 the value is only normalised: "007" gives "7" and "5.00" gives "5"; "5.5" gives
  // empty.
  return {form::integer, fixed_decimal(node.attribute(name).value(), 0)};
}

std::vector<export_field> register_fields(const archive_document& doc) {
  return {plain(doc.fiscal_number), plain(doc.factory_number)};
}

// Adds one row per child named element. Sale lines (P) carry C, CD, NM, Q, PRC, SM and TX after N;
// payments (M) carry T, NM and SM, matching the lines and payments columns.
void append_receipt_rows(const archive_document& doc, const pugi::xml_node& receipt, const char* element,
                         bool sale_line, std::vector<std::vector<export_field>>& rows) {
  for (const pugi::xml_node& n : receipt.children(element)) {
    std::vector<export_field> row = register_fields(doc);
    row.push_back(integer(doc.number));
    row.push_back(plain(doc.moment));
    row.push_back(plain(doc.type));
    row.push_back(whole(n, "N"));
    if (sale_line) {
      row.push_back(attribute(n, "C"));
      row.push_back(attribute(n, "CD"));
      row.push_back(attribute(n, "NM"));
      row.push_back(decimal(n, "Q", 3));
      row.push_back(decimal(n, "PRC"));
      row.push_back(decimal(n, "SM"));
      row.push_back(attribute(n, "TX"));
    } else {
      row.push_back(whole(n, "T"));
      row.push_back(attribute(n, "NM"));
      row.push_back(decimal(n, "SM"));
    }
    rows.push_back(std::move(row));
  }
}

// Sum of an attribute over the elements, in hundredths; none when one is not a whole number.
std::string summed(const pugi::xml_node& parent, const char* element, const char* name) {
  std::int64_t total = 0;
  for (const pugi::xml_node& n : parent.children(element)) {
    // One value that is empty, fractional or longer than 15 digits makes the whole sum unknown.
    const std::string value = fixed_decimal(n.attribute(name).value(), 0);
    if (value.empty() || value.size() > 15) return {};
    total += std::stoll(value);
  }
  // The total is in hundredths: 150 + 25 = 175 gives "1.75", and with no elements the result is
  // "0.00".
  return fixed_decimal(std::to_string(total), 2);
}

}  // namespace

std::string fixed_decimal(const std::string& text, int places) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  // A fractional part is accepted only when it is all zeros, so "12.0" reads as 12 and "12.5"
  // gives empty.
  if (const std::size_t dot = digits.find('.'); dot != std::string_view::npos) {
    if (digits.substr(dot + 1).find_first_not_of('0') != std::string_view::npos) return {};
    digits = digits.substr(0, dot);
  }
  // No digits, more than 18 digits, or any character other than a digit gives empty.
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return {};
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // Leading zeros are stripped down to one digit, then padded to places + 1 digits so at least one
  // digit stands before the point: "5" with places 2 becomes "005", then "0.05".
  std::string padded(digits);
  if (padded.size() <= static_cast<std::size_t>(places))
    padded.insert(0, static_cast<std::size_t>(places) + 1 - padded.size(), '0');
  // The minus sign is kept only for a non-zero value: "-0" gives "0.00" and "-5" gives "-0.05".
  std::string out = negative && padded.find_first_not_of('0') != std::string::npos ? "-" : "";
  out += padded.substr(0, padded.size() - static_cast<std::size_t>(places));
  if (places > 0) out += "." + padded.substr(padded.size() - static_cast<std::size_t>(places));
  return out;
}

// The order of each list has to agree with the order in which append_export_rows pushes fields for
// the same value.
std::vector<std::string> export_columns(export_what what) {
  switch (what) {
    case export_what::documents:
      return {"fiscal_number", "factory_number", "kind", "number", "di", "datetime", "type", "sum"};
    case export_what::lines:
      return {"fiscal_number", "factory_number", "receipt", "datetime", "type", "line", "code",
              "barcode", "name", "quantity", "price", "sum", "tax"};
    case export_what::payments:
      return {"fiscal_number", "factory_number", "receipt", "datetime", "type", "line", "form", "name", "sum"};
    case export_what::z:
      return {"fiscal_number", "factory_number", "z_report", "datetime", "sales", "returns", "receipts",
              "return_receipts"};
  }
  return {};
}

void append_export_rows(const archive_document& doc, export_what what, std::vector<std::vector<export_field>>& rows) {
  if (what == export_what::documents) {
    std::vector<export_field> row = register_fields(doc);
    row.push_back(plain(doc.kind == number_kind::z_report ? "z-report" : "receipt"));
    row.push_back(integer(doc.number));
    row.push_back(integer(doc.di));
    row.push_back(plain(doc.moment));
    row.push_back(plain(doc.type));
    // The stored sum is in hundredths, so 12345 is written as "123.45".
    row.push_back({form::decimal, fixed_decimal(std::to_string(doc.sum), 2)});
    rows.push_back(std::move(row));
    return;
  }
  const bool z = doc.kind == number_kind::z_report;
  // A Z-report gives rows only for z, and a receipt only for lines and payments.
  if (z != (what == export_what::z)) return;
  pugi::xml_document xml;
  // The text is windows-1251: read as bytes, each value converted on output.
  // Without whitespace conversion: a line break inside a name stays one.
  if (!xml.load_buffer(doc.text.data(), doc.text.size(),
                       (pugi::parse_default & ~pugi::parse_wconv_attribute) | pugi::parse_fragment,
                       pugi::encoding_utf8))
    return;
  // parse_fragment lets the DAT and MAC elements stand side by side, and only DAT is read. A
  // missing child gives an empty node whose attributes read as "", so its fields come out empty.
  const pugi::xml_node document = xml.child("DAT");
  if (z) {
    const pugi::xml_node report = document.child("Z");
    std::vector<export_field> row = register_fields(doc);
    row.push_back(integer(doc.number));
    row.push_back(plain(doc.moment));
    // sales and returns sum SMI and SMO over every M child of Z; the two counts come from NI and
    // NO of its NC child.
    row.push_back({form::decimal, summed(report, "M", "SMI")});
    row.push_back({form::decimal, summed(report, "M", "SMO")});
    row.push_back(whole(report.child("NC"), "NI"));
    row.push_back(whole(report.child("NC"), "NO"));
    rows.push_back(std::move(row));
    return;
  }
  // lines reads the P children of C with the sale-line layout, and payments reads the M children.
  append_receipt_rows(doc, document.child("C"), what == export_what::lines ? "P" : "M", what == export_what::lines, rows);
}

}  // namespace ejscope
