#pragma once
// The walk of the electronic control tape's XML tree into the document
// store, and the sort of the documents by `DI`.
//
// One request: `current` := 0, load the XML text, `read_tape` with the
// document element, then (request by numbers only) `sort_documents`.
// `walk_tape` does the first three steps on a text: it parses each child
// element of the envelope on its own and walks it before the next, so the
// memory of a walk is that of one document, not of the whole text's DOM.
//
// The walk visits the tree in document order without recursion (it follows
// the parent links of the DOM), so nesting depth is bounded only by memory.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "tape/documents.h"
#include "tape/tag_dictionary.h"

namespace ejscope {

// A failure of loading or walking a tape. The message names the document
// slot, the element, the attribute (empty for an element's text or for a text
// the XML parser rejected) and the offending value.
class walk_error : public std::runtime_error {
 public:
  walk_error(int slot, std::string element, std::string attribute, std::string value,
             const std::string& reason);
  // A text the XML parser rejected.
  walk_error(int slot, const std::string& reason);

  int slot() const { return slot_; }
  const std::string& element() const { return element_; }
  const std::string& attribute() const { return attribute_; }
  const std::string& value() const { return value_; }

 private:
  int slot_;
  std::string element_, attribute_, value_;
};

// The walk state: the code of the element most recently started (which
// follows document order, not nesting) and the dictionary.
class tape_walker {
 public:
  int current = 0;
  tag_dictionary tags;

  // Sets `current` back to 0, as at the start of every request.
  void clear() { current = 0; }

  // The entry: the root's attributes with the table of `RQ`, then its
  // children. The root itself is neither closed nor given a code.
  void read_tape(document_store& store, pugi::xml_node root);
  // The same for a DOM the walk may consume: each child of the root is
  // removed from the DOM once it and its descendants are walked, so that the
  // DOM's memory goes back while the model grows.
  void read_tape_releasing(document_store& store, pugi::xml_node root);
  // `element` and all its descendants, in document order.
  void walk_subtree(document_store& store, pugi::xml_node element);
  // Every child of `parent` and all their descendants, in document order.
  void walk_children(document_store& store, pugi::xml_node parent);
  // The attributes of `element` for the element `current`; names missing from
  // its table are ignored.
  void walk_attributes(document_store& store, pugi::xml_node element);
  // Files one value (attribute code, or 0 for the text of `TS`, 1 for the text
  // of `L` and `H`) for the element `current`. Throws walk_error when a
  // number or short cannot be read; `element` and `attribute` name the value
  // in that message.
  void store_value(document_store& store, int code, std::string_view value, std::string_view element = {},
                   std::string_view attribute = {});
  // Ends the element `current` against the current document: advances the
  // counter of its kind (and the receipt's `line_no` for receipt lines).
  void close_element(document_store& store);

 private:
  void visit(document_store& store, pugi::xml_node node);
};

// Puts the documents of slots 0 ... doc_index - 1 in ascending `DI` order
// (documents with equal `DI` keep their order); slots at or after
// `doc_index` and the `MAC` records stay as they are.
void sort_documents(document_store& store);

// The largest tape text the walk takes: 2 GiB, about four years of a busy
// register. The walk holds one document's DOM at a time beside the text.
constexpr std::size_t max_tape_bytes = std::size_t{2} << 30;
// The largest child element of the envelope (a document) the walk parses,
// and the largest text it parses whole to name the fault of a text that is
// not well-formed. A DOM takes up to about sixteen times its text (a node per
// "<a/>", an attribute per ' a=""'): this bounds it to about 1 GiB.
constexpr std::size_t max_element_bytes = std::size_t{64} << 20;

// Told by the walk of a text after each child element of the envelope: the
// documents in slots below store.doc_index are complete, and the walk will
// not touch them again, so the listener may take them out of the store.
class walk_listener {
 public:
  virtual ~walk_listener() = default;
  virtual void documents_completed(document_store& store) = 0;
};

// Sets `current` to 0, loads the XML text (windows-1251 bytes, kept as they
// are) and walks its document element into the store. Throws walk_error,
// also for a text longer than max_tape_bytes. A text that is not well-formed
// (or holds more than one top-level element, or text outside its root
// element, which the parser itself drops) changes nothing in the store,
// wherever its fault lies; a value that cannot be read ends the walk with
// what was filed before it kept.
// With a listener the walk is the listened walk (tape/listened_walk.h): the
// listener is told after each element, the outline runs ahead on a second
// thread and the text as a whole is checked last; a text at fault then fails
// with the fault found, not always in the parser's own words, and what the
// listener took is void: the caller walks the text again without one for
// the exact failure.
void walk_tape(tape_walker& walk, document_store& store, std::string_view xml_text,
               walk_listener* listener = nullptr);
// The same for the assembled tape lines, joined by line breaks.
void walk_tape(tape_walker& walk, document_store& store, const std::vector<std::string>& xml_lines);
// The same for a loaded DOM document.
void walk_tape(tape_walker& walk, document_store& store, const pugi::xml_document& document);

}  // namespace ejscope
