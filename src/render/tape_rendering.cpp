#include "render/tape_rendering.h"

#include <memory>

#include "tape/tape_walker.h"
#include "tape/number_map.h"

namespace ejscope {

int render_tape(std::string tape, const render_settings& settings, std::string_view first_text,
                std::string_view last_text, display_lines& display, bool sort) {
  auto store = std::make_unique<document_store>();
  tape_walker walk;
  walk_tape(walk, *store, tape);
  std::string().swap(tape);
  if (sort) sort_documents(*store);
  number_map z_doc_map, fetched_z;
  return render_documents(*store, settings, first_text, last_text, z_doc_map, fetched_z, display);
}

}  // namespace ejscope
