/*
 * Renders a range of a tape's documents. It first tries the streamed in-order layout. When that
 * declines, it walks the whole tape into a fresh store, sorts the store when asked, and runs the
 * rendering pass with its own empty number maps.
 */
#include "render/tape_rendering.h"

#include <memory>
#include <optional>

#include "render/streamed_tape.h"
#include "tape/number_map.h"
#include "tape/tape_walker.h"

namespace ejscope {

int render_tape(tape_text tape, const render_settings& settings, std::string_view first_text,
                std::string_view last_text, display_lines& display, bool sort, display_drain* drain) {
  const std::size_t lines_before = display.size();
  if (std::optional<int> failed = render_tape_in_order(tape.view(), settings, first_text, last_text, display, drain))
    return *failed;
  // What the attempt laid out is void.
  if (drain != nullptr) drain->discard();
  // With a drain, the display is emptied, as the drained contract starts it empty. Without one,
  // only the lines that the declined attempt appended are cut.
  display.truncate(drain != nullptr ? 0 : lines_before);
  auto store = std::make_unique<document_store>();
  tape_walker walk;
  walk_tape(walk, *store, tape.view());
  tape.release();
  if (sort) sort_documents(*store);
  number_map z_doc_map, fetched_z;
  return render_documents(*store, settings, first_text, last_text, z_doc_map, fetched_z, display);
}

}  // namespace ejscope
