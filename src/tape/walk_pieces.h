#pragma once
// The pieces the walks of a tape text share: the parse of one top-level
// element alone, the text without the elements (its skeleton), whose parse
// checks everything the elements' own parses do not, and the texts of their
// failures.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "tape/tape_outline.h"

namespace ejscope {

// The tape is windows-1251; read as UTF-8 its bytes pass through unchanged,
// and the envelope's encoding declaration is not consulted.
inline constexpr unsigned tape_parse_options = pugi::parse_default;

// "XML text rejected: " and the reason.
std::string rejected(const std::string& reason);
// The parser's description of its failure, at a byte offset of the tape.
std::string parse_fault(const pugi::xml_parse_result& parsed, std::size_t offset);

// A well-formed text has exactly one element at its top; the parser alone
// would take the first element and drop the documents of any later one.
bool single_top_element(const pugi::xml_document& document);

// One element's text parsed alone, in a copy of its bytes, into a document
// that is used again for the next one: the tape's own bytes stay as they are.
class element_parser {
 public:
  // The reason the element at `span` is rejected (too large to parse alone,
  // or not well-formed), if it is.
  std::optional<std::string> parse(std::string_view text, text_span span);
  pugi::xml_node element() const { return document_.first_child(); }

 private:
  pugi::xml_document document_;
  std::string buffer_;
};

// The text without the root's child elements: the prolog, the root's tags,
// the text between the elements and what follows the root.
class skeleton {
 public:
  skeleton(std::string_view text, const tape_outline& outline);
  pugi::xml_parse_result parse(pugi::xml_document& document);
  // The offset in the tape of an offset in the skeleton.
  std::size_t tape_offset(std::size_t offset) const;

 private:
  void add(std::string_view text, std::size_t begin, std::size_t end);
  std::string bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> pieces_;  // (skeleton offset, tape offset)
};

}  // namespace ejscope
