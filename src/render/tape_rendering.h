#pragma once
// The offline rendering of a tape text: walked into a fresh store, its
// documents sorted by `DI` (unless the text keeps the order of a request by
// dates), the range rendered with number maps of its own.
#include <string>
#include <string_view>
#include <vector>

#include "render/render_pass.h"

namespace ejscope {

// Appends the lines of the documents from first_text to last_text to the
// display; returns the number of documents that failed. Throws walk_error
// for a tape that cannot be walked and render_error for a number text that
// is not an integer.
int render_tape(std::string_view tape, const render_settings& settings, std::string_view first_text,
                std::string_view last_text, std::vector<std::string>& display, bool sort = true);

}  // namespace ejscope
