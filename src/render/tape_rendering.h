#pragma once
// The offline rendering of a tape text: walked into a fresh store, its
// documents sorted by `DI` (unless the text keeps the order of a request by
// dates), the range rendered with number maps of its own.
#include <string>
#include <string_view>
#include <vector>

#include "render/display_file.h"
#include "render/render_pass.h"
#include "tape/tape_text.h"

namespace ejscope {

// Appends the lines of the documents from first_text to last_text to the
// display, or hands them to the drain as they come, when one is given (the
// display then starts empty, and the lines of the last block stay in it). Returns the number of
// documents that failed. Throws walk_error for a tape that cannot be walked
// and render_error for a number text that is not an integer.
//
// A tape whose documents come in rising `DI` is laid out while it is walked,
// a document at a time; any other is walked whole into the store first, and
// the tape is freed once walked, before the display grows, so that the two
// are not held at once.
int render_tape(tape_text tape, const render_settings& settings, std::string_view first_text,
                std::string_view last_text, display_lines& display, bool sort = true,
                display_drain* drain = nullptr);

}  // namespace ejscope
