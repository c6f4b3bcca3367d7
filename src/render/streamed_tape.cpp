#include "render/streamed_tape.h"

#include <cmath>
#include <deque>
#include <utility>

#include "render/render_error.h"
#include "render/text_rules.h"
#include "tape/number_map.h"
#include "tape/tape_walker.h"

namespace ejscope {
namespace {

// The walk met a document the sort would move, or went back over slots
// already taken.
struct not_in_order {};

// The display goes to the drain about a megabyte at a time: few writes, and
// little held.
constexpr std::size_t drain_block = std::size_t{1} << 20;

// Takes each document from the store as the walk completes it. The range's
// first and last slots are found as the documents come; a document is laid
// out once it is sure to lie in the range, and dropped once it is sure not to.
class in_order_renderer final : public walk_listener {
 public:
  in_order_renderer(const render_settings& settings, int first, int last, display_lines& display,
                    display_drain* drain)
      : settings_(settings),
        first_(settings.document_type, first, position_side::first),
        last_(settings.document_type, last, position_side::last),
        display_(display),
        drain_(drain) {}

  void documents_completed(document_store& store) override {
    take_completed(store);
    release(false);
    if (drain_ != nullptr && display_.saved_bytes().size() >= drain_block) drain_->take(display_);
  }

  // The documents the walk completed last; the number of failures.
  int finish(document_store& store) {
    take_completed(store);
    if (next_slot_ == 0) {
      display_.append(no_data_line());
      return 0;
    }
    release(true);
    return pass_->finish();
  }

 private:
  void take_completed(document_store& store) {
    if (store.doc_index < next_slot_ ||
        (!store.documents.empty() && store.documents.begin()->first < next_slot_))
      throw not_in_order{};
    auto entry = store.documents.begin();
    for (; next_slot_ < store.doc_index; ++next_slot_) {
      // A slot the walk left unfilled reads as an empty document.
      const bool filled = entry != store.documents.end() && entry->first == next_slot_;
      accept(filled ? std::move((entry++)->second) : document{});
    }
    store.documents.erase_before(store.doc_index);
    store.macs.erase_before(store.doc_index);
  }

  void accept(document&& d) {
    const int slot = next_slot_;
    const int di = truncate_number(d.DI);
    if (std::isnan(d.DI) || (slot > 0 && di <= previous_di_)) throw not_in_order{};
    previous_di_ = di;
    if (slot == 0) pass_.emplace(settings_, d.FN, z_doc_map_, fetched_z_, display_);
    first_.see(d, slot);
    last_.see(d, slot);
    const bool past_range = last_.settled() && slot > last_.position();
    if (pass_->lays_out(d) && !past_range) pending_.emplace_back(slot, std::move(d));
  }

  // Lays out the pending documents sure to lie in the range, in slot order,
  // and drops those sure not to. The first slot's position never goes back,
  // nor does the last's: a document is in the range once the first is settled
  // and the last has reached it.
  void release(bool at_end) {
    while (!pending_.empty() && pending_.front().first < first_.position()) pending_.pop_front();
    if (!first_.settled() && !at_end) return;
    for (; !pending_.empty() && pending_.front().first <= last_.position(); pending_.pop_front())
      pass_->render(pending_.front().second, pending_.front().first);
    if (last_.settled() || at_end) pending_.clear();
  }

  const render_settings& settings_;
  position_scan first_, last_;
  display_lines& display_;
  display_drain* drain_;
  number_map z_doc_map_, fetched_z_;
  std::optional<layout_pass> pass_;  // from slot 0 on, which gives the pass its FN
  std::deque<std::pair<int, document>> pending_;  // (slot, document) that may yet be laid out
  int next_slot_ = 0;                             // the slots below it are taken
  int previous_di_ = 0;
};

}  // namespace

std::optional<int> render_tape_in_order(std::string_view tape, const render_settings& settings,
                                        std::string_view first_text, std::string_view last_text,
                                        display_lines& display, display_drain* drain) {
  int first = 0, last = 0;
  try {
    first = integer_value(first_text);
    last = integer_value(last_text);
  } catch (const render_error&) {
    return std::nullopt;
  }
  in_order_renderer renderer(settings, first, last, display, drain);
  document_store store;
  tape_walker walk;
  try {
    walk_tape(walk, store, tape, &renderer);
    return renderer.finish(store);
  } catch (const walk_error&) {
  } catch (const not_in_order&) {
  }
  return std::nullopt;
}

}  // namespace ejscope
