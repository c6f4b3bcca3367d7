#pragma once
// The two forms of `ejscope export`: CSV after RFC 4180 (a header row, CR LF
// after every record, a field in double quotes when it holds a comma, a
// quote, CR or LF, a quote inside doubled) and JSON lines (one object per
// row, the columns as keys, numbers as JSON numbers, an unknown one null).
#include <ostream>
#include <string>
#include <vector>

#include "archive/export_rows.h"

namespace ejscope {

enum class export_format { csv, json };

void write_export_header(const std::vector<std::string>& columns, export_format format, std::ostream& out);
void write_export_row(const std::vector<std::string>& columns, const std::vector<export_field>& row,
                      export_format format, std::ostream& out);

}  // namespace ejscope
