#pragma once
// The rendered lines on standard output: UTF-8 with LF, as a terminal reads
// them (saved to a file they keep windows-1251 and CR LF).
#include "render/display_lines.h"

namespace ejscope::cli {

void print_display(const display_lines& lines);

}  // namespace ejscope::cli
