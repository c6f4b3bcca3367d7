#pragma once
// The rendering pass: the documents of the typed number range, in the order
// of their `DI`, each laid out by the document type and appended to the
// display. A document that fails keeps its partial lines; its message goes
// to the error log and the pass goes on.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/display_lines.h"
#include "tape/documents.h"
#include "render/document_header.h"
#include "tape/number_map.h"
#include "protocol/number_kind.h"

namespace ejscope {

// The index of the document type in the request window's list.
namespace document_types {
inline constexpr int z_report = 0;     // "Z-отчет"
inline constexpr int receipt = 1;        // "Чек"
inline constexpr int check_and_z = 2;  // "Чек+Z-отчет"
inline constexpr int cash_in_out = 3;  // "Внес./Изъят."
}  // namespace document_types

// The numbers a request of the document type counts: Z-report numbers for
// "Z-отчет", receipt numbers for the others.
inline number_kind numbers_counted(int document_type) {
  return document_type == document_types::z_report ? number_kind::z_report : number_kind::receipt;
}

struct render_settings {
  int document_type = document_types::receipt;
  register_header header;   // header_lines and header_last
  bool show_quantity_form = false;  // the " 1.000 X" form of sale lines without quantity
  std::string error_log_path = "error.log";
};

// The line appended for an empty store.
const std::string& no_data_line();

// Where a document's lines begin in the display.
struct shown_document {
  int DI = 0;
  std::size_t first_line = 0;
};

// Renders the documents from the position of first_text to that of
// last_text (both integer texts; any other text throws render_error before
// a line is appended). Returns the number of documents that failed. When
// shown is given, every document that appended lines is recorded there in
// display order.
int render_documents(const document_store& store, const render_settings& settings, std::string_view first_text,
                     std::string_view last_text, number_map& z_doc_map, number_map& fetched_z,
                     display_lines& display, std::vector<shown_document>* shown = nullptr);

enum class position_side { first, last };

// The search for the slot a typed number maps to, fed the slots one by one
// in slot order until it is settled. Before it settles, its position never
// goes back: it is the least the final position can be.
class position_scan {
 public:
  position_scan(int document_type, int number, position_side side);
  // The document of the next slot; nothing changes once settled.
  void see(const document& d, int slot);
  bool settled() const { return settled_; }
  int position() const { return position_; }

 private:
  bool z_numbers_;
  int number_;
  position_side side_;
  bool settled_ = false;
  int position_ = 0;
};

// The documents of one pass laid out one at a time, in pass order: the
// document type's layout of each, the Z-reports' bookkeeping of the pass,
// and the failures. A document that fails keeps its partial lines; the
// message of the last failure goes to the error log when the pass finishes.
class layout_pass {
 public:
  // first_fn is the FN of the document in slot 0.
  layout_pass(const render_settings& settings, std::string first_fn, number_map& z_doc_map, number_map& fetched_z,
              display_lines& display);
  // Whether the document type gives the document a layout.
  bool lays_out(const document& d) const;
  void render(const document& d, int pass_counter);
  // Writes the error log, if a document failed; the number of failures.
  int finish();

 private:
  const render_settings& settings_;
  std::string first_fn_;
  number_map& z_doc_map_;
  number_map& fetched_z_;
  display_lines& display_;
  int failed_ = 0;
  std::string last_failure_;
};

// The slot a typed number maps to. For the type "Z-отчет" the numbers are
// Z-report numbers and only the Z-reports are looked at; for the other types
// only the receipts (`NO` of their end). A number not found falls back to 0,
// or to the last slot whose number was smaller.
int find_position(const document_store& store, int document_type, int number, position_side side);

// For every slot 0 ... doc_index - 1: (slot, `DI` truncated toward zero).
std::vector<std::pair<int, int>> build_doc_order(const document_store& store);

}  // namespace ejscope
