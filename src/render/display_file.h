#pragma once
// The two files that leave the renderer: the saved display and the error
// log. Both are windows-1251 bytes with CR LF after every line.
#include <cstdio>
#include <string>
#include <string_view>

#include "render/display_lines.h"

namespace ejscope {

// Where a rendering may hand its lines over while it runs, so that the
// lines of a long tape need not be held whole.
class display_drain {
 public:
  virtual ~display_drain() = default;
  // Takes the display's lines and empties the display.
  virtual void take(display_lines& display) = 0;
  // Forgets every line taken: the rendering starts over.
  virtual void discard() = 0;
};

// The saved display written as it comes: the file is created (or emptied)
// when the writer opens, and each block taken is appended to it.
class display_file_writer final : public display_drain {
 public:
  // Throws std::runtime_error "Cannot create file <path>".
  explicit display_file_writer(std::string path);
  ~display_file_writer() override;
  display_file_writer(const display_file_writer&) = delete;
  display_file_writer& operator=(const display_file_writer&) = delete;

  void take(display_lines& display) override;
  void discard() override;
  // Appends the bytes of lines in the save format.
  void write(std::string_view saved_bytes);
  // Closes the file. Throws std::runtime_error "Cannot create file <path>"
  // when any write failed.
  void close();

 private:
  std::string path_;
  std::FILE* file_;
  bool failed_ = false;
};

// Writes every line, in order, followed by CR LF (the last one included),
// replacing the file in one write of the display's buffer; nothing is
// trimmed or converted. Throws std::runtime_error "Cannot create file
// <path>" when the file cannot be written; an empty display gives an empty
// file.
void save_display(const display_lines& lines, const std::string& path);

// Empties (or creates) the log and writes the message and CR LF, so that the
// log holds the last failure only. A log that cannot be written is skipped
// silently.
void log_render_error(const std::string& message, const std::string& path = "error.log");

}  // namespace ejscope
