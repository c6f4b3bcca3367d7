#include "tape/tape_outline.h"

#include <cstring>

namespace ejscope {
namespace {

// One scan over the text; every step returns the offset after the markup it
// passed, or npos when the markup does not end.
class markup_scan {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  explicit markup_scan(std::string_view text) : text_(text) {}

  std::size_t next_markup(std::size_t from) const {
    if (from >= text_.size()) return npos;
    const void* at = std::memchr(text_.data() + from, '<', text_.size() - from);
    return at == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(at) - text_.data());
  }
  char char_at(std::size_t at) const { return at < text_.size() ? text_[at] : '\0'; }
  bool starts(std::size_t at, std::string_view prefix) const { return text_.substr(at, prefix.size()) == prefix; }
  std::size_t after(std::size_t from, std::string_view closing) const {
    const std::size_t at = text_.find(closing, from);
    return at == npos ? npos : at + closing.size();
  }
  // The end of a tag from its "<": the ">" outside quoted values. `empty`
  // tells whether it was written "/>".
  std::size_t tag_end(std::size_t from, bool& empty) const {
    for (std::size_t i = from + 1; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '"' || c == '\'') {
        // A quoted value, most of a tag's bytes: on to its closing quote at once.
        const void* close = std::memchr(text_.data() + i + 1, c, text_.size() - i - 1);
        if (close == nullptr) return npos;
        i = static_cast<std::size_t>(static_cast<const char*>(close) - text_.data());
      } else if (c == '<') {
        return npos;  // a tag does not hold another
      } else if (c == '>') {
        empty = text_[i - 1] == '/';
        return i + 1;
      }
    }
    return npos;
  }
  // Comments, CDATA sections and processing instructions at `at`; npos when
  // the markup there is none of them or does not end.
  std::size_t other_markup(std::size_t at) const {
    if (starts(at, "<!--")) return after(at + 4, "-->");
    if (starts(at, "<![CDATA[")) return after(at + 9, "]]>");
    if (starts(at, "<?")) return after(at + 2, "?>");
    return npos;
  }
  bool is_name_start(std::size_t at) const {
    const char c = char_at(at);
    return c != '\0' && c != '/' && c != '!' && c != '?' && c != '>' && c != ' ' && c != '\t' && c != '\r' && c != '\n';
  }
  // From the "<" of a child element to the offset after its end tag, counting
  // start and end tags (the parser of the element checks their names).
  std::size_t element_end(std::size_t at) const {
    int depth = 0;
    for (;;) {
      if (at == npos) return npos;
      if (char_at(at + 1) == '/') {
        bool empty = false;
        at = tag_end(at, empty);
        if (at == npos) return npos;
        if (--depth == 0) return at;
      } else if (is_name_start(at + 1)) {
        bool empty = false;
        at = tag_end(at, empty);
        if (at == npos) return npos;
        if (!empty) ++depth;
        if (depth == 0) return at;
      } else {
        at = other_markup(at);
        if (at == npos) return npos;
      }
      at = next_markup(at);
    }
  }

 private:
  std::string_view text_;
};

// Notes the first byte in [from, to) that is not a blank as stray text.
void note_stray_text(std::string_view text, std::size_t from, std::size_t to, tape_outline& outline) {
  if (outline.stray_text_at != std::string_view::npos) return;
  const std::size_t at = text.substr(0, to).find_first_not_of(" \t\r\n", from);
  if (at != std::string_view::npos) outline.stray_text_at = at;
}

// What follows the root's end tag at `at`: comments and processing
// instructions may, text may not; an element there is a second root, which
// the parse of the envelope rejects.
void scan_after_root(const markup_scan& scan, std::string_view text, std::size_t at, tape_outline& outline) {
  bool empty = false;
  std::size_t from = scan.tag_end(at, empty);
  while (from != markup_scan::npos && from < text.size()) {
    const std::size_t next = scan.next_markup(from);
    note_stray_text(text, from, next == markup_scan::npos ? text.size() : next, outline);
    if (next == markup_scan::npos) return;
    from = scan.other_markup(next);
    if (from == markup_scan::npos) from = scan.tag_end(next, empty);
  }
}

}  // namespace

tape_outline outline_tape(std::string_view text, const std::function<void(text_span)>& element_found) {
  const markup_scan scan(text);
  constexpr std::size_t npos = markup_scan::npos;
  tape_outline outline;
  // The prolog: declaration, comments, processing instructions; a document
  // type declaration without an internal subset.
  std::size_t at = scan.next_markup(0);
  // A byte order mark may open the text.
  note_stray_text(text, text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0, at == npos ? text.size() : at, outline);
  while (at != npos && !scan.is_name_start(at + 1)) {
    std::size_t next = scan.other_markup(at);
    if (next == npos && scan.starts(at, "<!DOCTYPE")) {
      const std::size_t close = text.find('>', at);
      if (close != npos && text.substr(at, close - at).find_first_of("[\"'") == npos) next = close + 1;
    }
    if (next == npos) {
      outline.fault_at = at;
      return outline;
    }
    at = scan.next_markup(next);
    note_stray_text(text, next, at == npos ? text.size() : at, outline);
  }
  if (at == npos) {
    outline.fault_at = text.size();
    return outline;
  }
  bool empty = false;
  const std::size_t root_tag_end = scan.tag_end(at, empty);
  if (root_tag_end == npos || empty) {
    outline.fault_at = at;
    return outline;
  }
  outline.root_tag = {at, root_tag_end};
  // The root's content: text and the other markup pass, elements are noted,
  // and the first end tag is the root's.
  at = scan.next_markup(root_tag_end);
  while (at != npos) {
    if (scan.char_at(at + 1) == '/') {
      outline.root_end = at;
      outline.readable = true;
      scan_after_root(scan, text, at, outline);
      return outline;
    }
    std::size_t next = npos;
    if (scan.is_name_start(at + 1)) {
      next = scan.element_end(at);
      if (next != npos) {
        outline.elements.push_back({at, next});
        if (element_found) element_found(outline.elements.back());
      }
    } else {
      next = scan.other_markup(at);
    }
    if (next == npos) {
      outline.fault_at = at;
      return outline;
    }
    at = scan.next_markup(next);
  }
  outline.fault_at = text.size();
  return outline;
}

}  // namespace ejscope
