#pragma once
// The rendering of a tape laid out while it is walked: each document is
// rendered as soon as the walk completes it and is then dropped, so that
// neither the model of the whole tape nor its whole display is ever held.
// The walk runs on the caller's thread, finding the documents in the text on
// a second one, and the layout on a third, the documents passed to it in
// small batches, in order. It gives the
// same lines as the walk into a store followed by the sort and the rendering
// pass, and it can only when the sort would leave the slots as they are: the
// documents' `DI` rise strictly from slot to slot.
#include <optional>
#include <string_view>

#include "render/display_file.h"
#include "render/render_pass.h"

namespace ejscope {

// Appends the lines of the documents from first_text to last_text to the
// display, handing them to the drain (when given) a block at a time. Returns
// the number of documents that failed, or nothing when the tape cannot be
// rendered this way: its `DI` do not rise strictly, it cannot be walked, or
// a number text is not an integer. The display and the drain then hold lines
// that are to be discarded, and no error log has been written.
std::optional<int> render_tape_in_order(std::string_view tape, const render_settings& settings,
                                        std::string_view first_text, std::string_view last_text,
                                        display_lines& display, display_drain* drain);

}  // namespace ejscope
