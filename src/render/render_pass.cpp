#include "render/render_pass.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "render/display_file.h"
#include "render/receipt_layout.h"
#include "render/slot_access.h"
#include "render/text_rules.h"
#include "render/z_report_layout.h"

namespace ejscope {

layout_pass::layout_pass(const render_settings& settings, std::string first_fn, number_map& z_doc_map,
                         number_map& fetched_z, display_lines& display)
    : settings_(settings), first_fn_(std::move(first_fn)), z_doc_map_(z_doc_map), fetched_z_(fetched_z),
      display_(display) {}

bool layout_pass::lays_out(const document& d) const {
  const int type = settings_.document_type;
  if (!d.is_receipt) return type == document_types::z_report || type == document_types::check_and_z;
  return type == document_types::receipt || type == document_types::check_and_z ||
         (type == document_types::cash_in_out && element_at(d.receipts, 0).T == 2);
}

void layout_pass::render(const document& d, int pass_counter) {
  if (!lays_out(d)) return;
  try {
    if (!d.is_receipt) {
      render_z_report(display_, d, first_fn_, settings_.header, pass_counter, z_doc_map_, fetched_z_);
    } else if (settings_.document_type == document_types::cash_in_out) {
      render_service_receipt(display_, d, first_fn_);
    } else {
      render_sale_receipt(display_, d, first_fn_, settings_.header, settings_.show_quantity_form);
    }
  } catch (const std::exception& error) {
    last_failure_ = error.what();
    ++failed_;
  }
}

int layout_pass::finish() {
  // The log keeps the last failure alone: written once, when the pass ends.
  if (failed_ > 0) log_render_error(last_failure_, settings_.error_log_path);
  return failed_;
}

namespace {

// About two dozen lines for every document the pass will lay out, reserved
// once so that the list is not moved as it grows. A list too large to
// reserve is left to grow line by line.
void reserve_lines(display_lines& display, const std::vector<std::pair<int, int>>& order,
                   std::vector<std::pair<int, int>>::const_iterator cursor, int count,
                   const std::vector<const document*>& slots, const layout_pass& pass) {
  std::size_t laid_out = 0;
  for (; count > 0 && cursor != order.end(); --count, ++cursor) {
    laid_out += pass.lays_out(*slots[static_cast<std::size_t>(cursor->first)]);
  }
  try {
    display.reserve(laid_out * 24, laid_out * 24 * 42);  // 40 columns and CR LF
  } catch (const std::exception&) {
  }
}

}  // namespace

const std::string& no_data_line() {
  static const std::string line = win("Запрашиваемые данные отсутствуют!");
  return line;
}

namespace {

// The documents of slots 0 ... doc_index - 1 in slot order, a slot not
// filled reading as an empty document; one walk over the store.
std::vector<const document*> slot_documents(const document_store& store) {
  static const document empty{};
  std::vector<const document*> slots(static_cast<std::size_t>(std::max(store.doc_index, 0)), &empty);
  for (auto it = store.documents.lower_bound(0); it != store.documents.end() && it->first < store.doc_index; ++it) {
    slots[static_cast<std::size_t>(it->first)] = &it->second;
  }
  return slots;
}

std::vector<std::pair<int, int>> doc_order_of(const std::vector<const document*>& slots) {
  std::vector<std::pair<int, int>> order;
  order.reserve(slots.size());
  for (std::size_t s = 0; s < slots.size(); ++s) order.emplace_back(static_cast<int>(s), truncate_number(slots[s]->DI));
  return order;
}

int position_in(const std::vector<const document*>& slots, int document_type, int number, position_side side) {
  position_scan scan(document_type, number, side);
  for (std::size_t slot = 0; slot < slots.size() && !scan.settled(); ++slot)
    scan.see(*slots[slot], static_cast<int>(slot));
  return scan.position();
}

}  // namespace

position_scan::position_scan(int document_type, int number, position_side side)
    : z_numbers_(document_type == document_types::z_report), number_(number), side_(side) {}

void position_scan::see(const document& d, int slot) {
  // The other kind of document is passed over.
  if (settled_ || d.is_receipt == z_numbers_) return;
  const int no = d.is_receipt ? truncate_number(element_at(d.receipts, 0).end.NO)
                              : truncate_number(element_at(d.z_reports, 0).NO);
  settled_ = no >= number_;
  if (no > number_) {
    if (side_ == position_side::first) position_ = std::max(slot - 1, 0);
    return;
  }
  position_ = slot;
}

std::vector<std::pair<int, int>> build_doc_order(const document_store& store) { return doc_order_of(slot_documents(store)); }

int find_position(const document_store& store, int document_type, int number, position_side side) {
  return position_in(slot_documents(store), document_type, number, side);
}

int render_documents(const document_store& store, const render_settings& settings, std::string_view first_text,
                     std::string_view last_text, number_map& z_doc_map, number_map& fetched_z,
                     display_lines& display, std::vector<shown_document>* shown) {
  const int first = integer_value(first_text);
  const int last = integer_value(last_text);
  const auto slots = slot_documents(store);
  auto order = doc_order_of(slots);
  if (slots.empty()) {
    display.append(no_data_line());
    return 0;
  }
  const int a = position_in(slots, settings.document_type, first, position_side::first);
  const int b = position_in(slots, settings.document_type, last, position_side::last);
  std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
  auto cursor = std::find_if(order.begin(), order.end(), [a](const auto& entry) { return entry.first == a; });

  layout_pass pass(settings, slots[0]->FN, z_doc_map, fetched_z, display);
  reserve_lines(display, order, cursor, b - a + 1, slots, pass);
  for (int i = a; i <= b && cursor != order.end(); ++i, ++cursor) {
    const std::size_t lines_before = display.size();
    pass.render(*slots[static_cast<std::size_t>(cursor->first)], i);
    if (shown != nullptr && display.size() > lines_before) shown->push_back({cursor->second, lines_before});
  }
  return pass.finish();
}

}  // namespace ejscope
