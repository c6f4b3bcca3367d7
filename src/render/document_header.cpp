/*
 * Builds the opening lines of every rendered document. The header block is either two fixed lines
 * or the register's own header lines, each centred. The TN line and the serial line follow it.
 */
#include "render/document_header.h"

#include <algorithm>

#include "render/text_rules.h"

namespace ejscope {

register_header header_of(const identification_state& id) {
  return register_header{{id.header_lines.begin(), id.header_lines.end()}, id.header_last};
}

namespace {

constexpr int max_header_lines = 9;

std::string centred(const std::string& text) {
  // Centres within 38 bytes. A 20-byte line gets (38 - 20) / 2 = 9 leading spaces, and a line of
  // 38 bytes or more is left as it is.
  const auto pad = (38 - static_cast<long long>(text.size())) / 2;
  if (pad <= 0) return text;
  return std::string(static_cast<std::size_t>(pad), ' ').append(text);
}

}  // namespace

void document_header(display_lines& display, const document& d, const std::string& first_fn,
                     header_source source, const register_header& header) {
  // Static, so each windows-1251 conversion is done once.
  static const std::string fixed_company = std::string(10, ' ') + win("ДП \"Компанія KORVA\"");
  static const std::string fixed_city = std::string(16, ' ') + win("м.Київ");
  static const std::string serial = win("     ЗН ");
  static const std::string fiscal = win("  ФН ");

  if (source == header_source::fixed || header.last == 0) {
    display.append(fixed_company);
    display.append(fixed_city);
  } else {
    // The register holds at most nine lines; an index past those held prints nothing.
    int last = source == header_source::receipt ? header.last : header.last - 1;
    last = std::min({last, max_header_lines - 1, static_cast<int>(header.lines.size()) - 1});
    for (int i = 0; i <= last; ++i) display.append(centred(header.lines[static_cast<std::size_t>(i)]));
  }
  display.append_joined({"           ", d.TN});
  display.append_joined({serial, d.ZN, fiscal, first_fn});
}

}  // namespace ejscope
