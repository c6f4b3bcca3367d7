/*
 * Parses a tape's top-level elements one at a time and builds its skeleton, the text with those
 * elements cut out. element_parser copies one element's bytes into its own buffer and parses them
 * there in place, into a document it reuses. skeleton joins the gaps between elements and records,
 * for each piece, where it starts in the skeleton and in the tape, so a parser's offset can be
 * mapped back to the tape.
 */
#include "tape/walk_pieces.h"

#include "tape/tape_walker.h"

namespace ejscope {

std::string rejected(const std::string& reason) { return "XML text rejected: " + reason; }

std::string parse_fault(const pugi::xml_parse_result& parsed, std::size_t offset) {
  return rejected(std::string(parsed.description()) + " at byte " + std::to_string(offset));
}

bool single_top_element(const pugi::xml_document& document) {
  int elements = 0;
  for (pugi::xml_node node : document.children())
    if (node.type() == pugi::node_element) ++elements;
  return elements == 1;
}

std::optional<std::string> element_parser::parse(std::string_view text, text_span span) {
  // A too-large element is rejected before it is copied, so the buffer never exceeds
  // max_element_bytes.
  if (span.end - span.begin > max_element_bytes)
    return rejected("a top-level element of " + std::to_string(span.end - span.begin) + " bytes at byte " +
                    std::to_string(span.begin) + ", more than the " + std::to_string(max_element_bytes) +
                    " one element may hold");
  buffer_.assign(text.substr(span.begin, span.end - span.begin));
  const pugi::xml_parse_result parsed =
      document_.load_buffer_inplace(buffer_.data(), buffer_.size(), tape_parse_options, pugi::encoding_utf8);
  // The parser's offset counts from the element's first byte, so span.begin is added to it.
  if (!parsed) return parse_fault(parsed, span.begin + parsed.offset);
  return std::nullopt;
}

skeleton::skeleton(std::string_view text, const tape_outline& outline) {
  std::size_t from = 0;
  for (const text_span& element : outline.elements) {
    add(text, from, element.begin);
    from = element.end;
  }
  // The tail after the last element becomes the final piece; with no elements the skeleton is the
  // whole text.
  add(text, from, text.size());
}

pugi::xml_parse_result skeleton::parse(pugi::xml_document& document) {
  return document.load_buffer_inplace(bytes_.data(), bytes_.size(), tape_parse_options, pugi::encoding_utf8);
}

std::size_t skeleton::tape_offset(std::size_t offset) const {
  // This is a linear search for the last piece starting at or before `offset`: with pieces (0,0)
  // and (10,50), offset 12 maps to 50 + 2 = 52.
  std::size_t k = 0;
  while (k + 1 < pieces_.size() && pieces_[k + 1].first <= offset) ++k;
  return pieces_.empty() ? offset : pieces_[k].second + (offset - pieces_[k].first);
}

void skeleton::add(std::string_view text, std::size_t begin, std::size_t end) {
  pieces_.emplace_back(bytes_.size(), begin);
  bytes_.append(text.substr(begin, end - begin));
}

}  // namespace ejscope
