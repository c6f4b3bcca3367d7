/*
 * Writes export rows as CSV records or as JSON objects, one per line. write_export_header writes a
 * CSV header row and nothing for JSON. write_export_row pairs each field with the column at the
 * same index. csv_field quotes a field only when it has to. json_string escapes quotes,
 * backslashes and control bytes and passes every other byte unchanged, so UTF-8 text goes out as
 * it is.
 */
#include "archive/export_format.h"

#include <cstdio>

namespace ejscope {

namespace {

void csv_field(const std::string& value, std::ostream& out) {
  // A field with no comma, quote, CR or LF goes out bare; a"b goes out as "a""b".
  if (value.find_first_of(",\"\r\n") == std::string::npos) {
    out << value;
    return;
  }
  out << '"';
  for (char c : value) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

void json_string(const std::string& value, std::ostream& out) {
  out << '"';
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (c == '\n') {
      out << "\\n";
    } else if (c == '\r') {
      out << "\\r";
    } else if (c == '\t') {
      out << "\\t";
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out << escaped;
    } else {
      out << c;
    }
  }
  out << '"';
}

}  // namespace

void write_export_header(const std::vector<std::string>& columns, export_format format, std::ostream& out) {
  if (format != export_format::csv) return;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i != 0) out << ',';
    csv_field(columns[i], out);
  }
  out << "\r\n";
}

void write_export_row(const std::vector<std::string>& columns, const std::vector<export_field>& row,
                      export_format format, std::ostream& out) {
  if (format == export_format::csv) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i != 0) out << ',';
      csv_field(row[i].value, out);
    }
    out << "\r\n";
    return;
  }
  out << '{';
  // JSON stops at the shorter of row and columns, since each value needs a key; CSV writes every
  // field of the row.
  for (std::size_t i = 0; i < row.size() && i < columns.size(); ++i) {
    if (i != 0) out << ',';
    json_string(columns[i], out);
    out << ':';
    if (row[i].as == export_field::form::text) {
      json_string(row[i].value, out);
    } else {
      // Integer and decimal values are written bare as JSON numbers; an empty one, unknown,
      // becomes null.
      out << (row[i].value.empty() ? "null" : row[i].value);
    }
  }
  out << "}\n";
}

}  // namespace ejscope
