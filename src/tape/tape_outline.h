#pragma once
// Where the top-level elements of a tape's envelope lie in its text, found by
// a scan of the markup alone (tags, quoted attribute values, comments, CDATA
// sections, processing instructions, a document type declaration), so that
// each element can be parsed and walked on its own.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace ejscope {

struct text_span {
  std::size_t begin = 0, end = 0;  // byte offsets, end exclusive
};

struct tape_outline {
  bool readable = false;  // false: the scan met markup it does not follow
  std::size_t fault_at = 0;     // where the scan stopped when not readable
  text_span root_tag;           // the root's start tag, "<" to ">" included
  std::vector<text_span> elements;  // the root's child elements, in order
  std::size_t root_end = 0;     // where the root's end tag begins
  // The first byte of text outside the root other than blanks (which the
  // parser drops without a word), or npos.
  std::size_t stray_text_at = std::string_view::npos;
};

// The outline of a text whose root has a start tag and an end tag. A text the
// scan cannot follow (an empty root "<RQ/>" included) is not readable. Each
// child element is told to `element_found`, when given, as soon as it is
// found.
tape_outline outline_tape(std::string_view text, const std::function<void(text_span)>& element_found = {});

}  // namespace ejscope
