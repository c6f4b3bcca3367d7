#pragma once
// The display: the lines a rendering appends, in one contiguous buffer of
// windows-1251 bytes in the save format (CR LF after every line) with the
// offset where each line ends. A million lines cost their bytes and one
// offset each, not a string each; saving writes the buffer as it is, and
// freeing it is two blocks.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ejscope {

class display_lines {
 public:
  display_lines() = default;
  display_lines(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) append(line);
  }

  void append(std::string_view line) { append_joined({line}); }
  // The parts as one line, written straight into the buffer (no part may
  // be a view into this display).
  void append_joined(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) bytes_.append(part);
    bytes_.append(line_break);
    ends_.push_back(bytes_.size() - line_break.size());
  }
  void clear() { truncate(0); }
  // Keeps the first `lines` lines (all, when there are no more).
  void truncate(std::size_t lines) {
    if (lines >= ends_.size()) return;
    bytes_.resize(lines == 0 ? 0 : ends_[lines - 1] + line_break.size());
    ends_.resize(lines);
  }
  // Room for `lines` more lines of `bytes` bytes in all, line breaks included.
  void reserve(std::size_t lines, std::size_t bytes) {
    ends_.reserve(ends_.size() + lines);
    bytes_.reserve(bytes_.size() + bytes);
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // Line i (0 ... size() - 1) without its line break.
  std::string_view line(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1] + line_break.size();
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  std::string_view back() const { return line(size() - 1); }
  // Every line followed by CR LF: the bytes of the saved display.
  std::string_view saved_bytes() const { return bytes_; }

  friend bool operator==(const display_lines&, const display_lines&) = default;

 private:
  static constexpr std::string_view line_break = "\r\n";
  std::string bytes_;
  std::vector<std::size_t> ends_;  // where each line's break begins
};

}  // namespace ejscope
