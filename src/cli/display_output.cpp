#include "cli/display_output.h"

#include <cstdio>
#include <string>

#include "text/cp1251.h"

namespace ejscope::cli {

void print_display(const display_lines& lines) {
  // Written in blocks of about a megabyte: two million lines are not two
  // million writes.
  constexpr std::size_t block = 1 << 20;
  std::string out;
  out.reserve(block + 4096);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += text::cp1251_to_utf8(lines.line(i));
    out += '\n';
    if (out.size() >= block) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace ejscope::cli
