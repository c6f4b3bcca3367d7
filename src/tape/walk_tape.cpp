#include "tape/tape_walker.h"

#include <utility>
#include <vector>
#include <optional>

#include "tape/listened_walk.h"
#include "tape/tape_outline.h"
#include "tape/walk_pieces.h"

namespace ejscope {

void walk_tape(tape_walker& walk, document_store& store, const pugi::xml_document& document) {
  walk.clear();
  walk.read_tape(store, document.document_element());
}

namespace {

walk_error tape_too_large(const document_store& store, std::size_t size) {
  return walk_error(store.doc_index, rejected(std::to_string(size) + " bytes, more than the " +
                                              std::to_string(max_tape_bytes) + " a tape may hold"));
}

// The whole text in one DOM, walked and released as it goes. It gives the
// parser's own verdict on a text the document-by-document walk found at
// fault, so that such a text fails exactly as a whole.
void walk_whole(tape_walker& walk, document_store& store, std::string_view text) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), tape_parse_options, pugi::encoding_utf8);
  if (!parsed) throw walk_error(store.doc_index, parse_fault(parsed, parsed.offset));
  if (!single_top_element(document)) throw walk_error(store.doc_index, rejected("more than one top-level element"));
  walk.clear();
  walk.read_tape_releasing(store, document.document_element());
}

// What the walk may change in the store, kept so that a text found at fault
// after some of its documents were walked leaves the store as it was.
class store_mark {
 public:
  store_mark(const tape_walker& walk, const document_store& store)
      : current_(walk.current),
        doc_index_(store.doc_index),
        V_(store.V),
        numbers_{store.receipt_no_min, store.receipt_no_max, store.z_no_min, store.z_no_max} {
    // Usually none or one: the document of a text whose `MAC` did not come.
    later_documents_.assign(store.documents.lower_bound(doc_index_), store.documents.end());
    for (auto it = store.macs.lower_bound(doc_index_ + 1); it != store.macs.end(); ++it) later_macs_.push_back(*it);
  }
  // The walk fills slots from doc_index on and the `MAC` records after it.
  void restore(tape_walker& walk, document_store& store) const {
    walk.current = current_;
    store.documents.erase_from(doc_index_);
    for (const auto& [key, document] : later_documents_) store.documents[key] = document;
    store.macs.erase_from(doc_index_ + 1);
    for (const auto& [key, record] : later_macs_) store.macs[key] = record;
    store.doc_index = doc_index_;
    store.V = V_;
    store.receipt_no_min = numbers_[0];
    store.receipt_no_max = numbers_[1];
    store.z_no_min = numbers_[2];
    store.z_no_max = numbers_[3];
  }

 private:
  int current_;
  int doc_index_;
  float V_;
  int numbers_[4];
  std::vector<std::pair<std::int32_t, document>> later_documents_;
  std::vector<std::pair<std::int32_t, mac>> later_macs_;
};

// The document-by-document walk of a text the outline could follow.
class split_walk {
 public:
  split_walk(tape_walker& walk, document_store& store, std::string_view text, const tape_outline& outline)
      : walk_(walk), store_(store), text_(text), outline_(outline), mark_(walk, store) {}

  void run() {
    skeleton frame(text_, outline_);
    pugi::xml_document top;
    const pugi::xml_parse_result parsed = frame.parse(top);
    if (!parsed) return at_fault(first_element_fault(frame.tape_offset(parsed.offset)).value_or(
                          parse_fault(parsed, frame.tape_offset(parsed.offset))));
    if (!single_top_element(top))
      return at_fault(first_element_fault(text_.size()).value_or(rejected("more than one top-level element")));
    walk_.clear();
    // A document is a `DAT` and its `MAC`: room for one slot per element is
    // room enough, and the slots are not moved as they are filled (memory
    // reserved and never written costs no resident pages).
    store_.documents.reserve(store_.documents.size() + outline_.elements.size());
    store_.macs.reserve(store_.macs.size() + outline_.elements.size());
    walk_.walk_attributes(store_, top.document_element());
    for (std::size_t k = 0; k < outline_.elements.size(); ++k) {
      if (std::optional<std::string> fault = element_fault(k)) {
        mark_.restore(walk_, store_);
        return at_fault(*fault);
      }
      try {
        walk_.walk_subtree(store_, parser_.element());
      } catch (const walk_error&) {
        // A value that cannot be read ends the walk where it stands, unless
        // the rest of the text is not well-formed: then none of it counts.
        if (std::optional<std::string> fault = first_element_fault(text_.size(), k + 1)) {
          mark_.restore(walk_, store_);
          return at_fault(*fault);
        }
        reject_stray_text();
        throw;
      }
    }
    reject_stray_text();
  }

 private:
  // Parses element k; the reason it is rejected, if it is.
  std::optional<std::string> element_fault(std::size_t k) { return parser_.parse(text_, outline_.elements[k]); }
  // The fault of the first element from `first` on that begins before `before`.
  std::optional<std::string> first_element_fault(std::size_t before, std::size_t first = 0) {
    for (std::size_t k = first; k < outline_.elements.size() && outline_.elements[k].begin < before; ++k)
      if (std::optional<std::string> fault = element_fault(k)) return fault;
    return std::nullopt;
  }
  // The parser drops text outside the root without a word; it is no part
  // of a well-formed text all the same, and the text fails as a whole.
  void reject_stray_text() {
    if (outline_.stray_text_at == std::string_view::npos) return;
    mark_.restore(walk_, store_);
    throw walk_error(store_.doc_index,
                     rejected("text outside the root element at byte " + std::to_string(outline_.stray_text_at)));
  }
  // A text small enough for one DOM is parsed whole, which fails it with the
  // parser's own message (or walks it, should the parser take it after all);
  // a larger one fails with the fault found.
  void at_fault(const std::string& fault) {
    if (text_.size() <= max_element_bytes) return walk_whole(walk_, store_, text_);
    throw walk_error(store_.doc_index, fault);
  }

  tape_walker& walk_;
  document_store& store_;
  std::string_view text_;
  const tape_outline& outline_;
  store_mark mark_;
  element_parser parser_;
};

}  // namespace

void walk_tape(tape_walker& walk, document_store& store, std::string_view xml_text, walk_listener* listener) {
  if (xml_text.size() > max_tape_bytes) throw tape_too_large(store, xml_text.size());
  if (listener != nullptr) return walk_tape_listened(walk, store, xml_text, *listener);
  const tape_outline outline = outline_tape(xml_text);
  if (outline.readable) return split_walk(walk, store, xml_text, outline).run();
  if (xml_text.size() <= max_element_bytes) return walk_whole(walk, store, xml_text);
  throw walk_error(store.doc_index,
                   rejected("markup the walk cannot follow at byte " + std::to_string(outline.fault_at)));
}

void walk_tape(tape_walker& walk, document_store& store, const std::vector<std::string>& xml_lines) {
  std::size_t size = 0;
  for (const std::string& line : xml_lines) size += line.size() + 1;
  if (size > max_tape_bytes) throw tape_too_large(store, size);
  std::string text;
  text.reserve(size);
  for (const std::string& line : xml_lines) {
    text += line;
    text += '\n';
  }
  walk_tape(walk, store, text);
}

}  // namespace ejscope
