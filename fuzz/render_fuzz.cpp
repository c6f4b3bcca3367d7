// Tape bytes walked into a fresh store, sorted and rendered under every
// document type: nothing may crash, no rendered line may grow beyond a
// bound set by the tape's size (every line is made of constant texts and of
// fields taken from the tape, each written at most twice), and a tape laid
// out while it is walked gives the same lines as the store's pass.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tape/tape_walker.h"
#include "render/render_error.h"
#include "render/render_pass.h"
#include "render/streamed_tape.h"
#include "tape/number_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view tape(reinterpret_cast<const char*>(data), size);
  ejscope::document_store store;
  ejscope::tape_walker walk;
  try {
    ejscope::walk_tape(walk, store, tape);
  } catch (const ejscope::walk_error&) {
    return 0;
  }
  ejscope::sort_documents(store);

  const std::size_t bound = 4 * size + 256;
  ejscope::render_settings settings;
  settings.error_log_path = "/dev/null";
  settings.header = {{"Header one", "Header two"}, size % 3 == 0 ? 0 : 1};
  settings.show_quantity_form = size % 2 == 0;
  const std::vector<std::pair<std::string, std::string>> ranges = {
      {std::to_string(INT_MIN), std::to_string(INT_MAX)}, {"0", "3"}, {"5", "2"}};
  ejscope::number_map z_doc_map, fetched_z;  // kept across the passes, as the request window keeps them
  for (int type = 0; type <= 3; ++type) {
    settings.document_type = type;
    for (const auto& [first, last] : ranges) {
      ejscope::display_lines display;
      const int failed = ejscope::render_documents(store, settings, first, last, z_doc_map, fetched_z, display);
      if (failed < 0) std::abort();
      for (std::size_t i = 0; i < display.size(); ++i) {
        if (display.line(i).size() > bound) std::abort();
      }
      // Laid out while walked, the tape gives the lines of a fresh pass over
      // the sorted store, or is left to the store's road.
      ejscope::number_map fresh_z_doc_map, fresh_fetched_z;
      ejscope::display_lines from_store, streamed;
      const int store_failed =
          ejscope::render_documents(store, settings, first, last, fresh_z_doc_map, fresh_fetched_z, from_store);
      const std::optional<int> streamed_failed =
          ejscope::render_tape_in_order(tape, settings, first, last, streamed, nullptr);
      if (streamed_failed && (*streamed_failed != store_failed || !(streamed == from_store))) std::abort();
    }
  }
  return 0;
}
