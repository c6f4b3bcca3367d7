/*
 * Writes the saved display and the error log with stdio. display_file_writer opens its file
 * unbuffered when it is built and appends each block given to write or take. Any failed write is
 * remembered in failed_, so that close reports it once; discard reopens the file empty for a
 * rendering that starts over. save_display is the one-shot use of the writer, and log_render_error
 * replaces the log with one message.
 */
#include "render/display_file.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace ejscope {
namespace {

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

[[noreturn]] void cannot_create(const std::string& path) { throw std::runtime_error("Cannot create file " + path); }

// The file created or emptied, or null. The display goes out in large blocks
// straight from its buffer: a stdio buffer would only be a copy.
std::FILE* open_unbuffered(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

}  // namespace

display_file_writer::display_file_writer(std::string path) : path_(std::move(path)), file_(open_unbuffered(path_)) {
  if (file_ == nullptr) cannot_create(path_);
}

display_file_writer::~display_file_writer() {
  if (file_ != nullptr) std::fclose(file_);
}

void display_file_writer::write(std::string_view saved_bytes) {
  // failed_ is sticky: once set, the short-circuit skips every later fwrite. For example, a write
  // of 3 of 10 bytes marks the file failed.
  failed_ = failed_ || file_ == nullptr ||
            std::fwrite(saved_bytes.data(), 1, saved_bytes.size(), file_) != saved_bytes.size();
}

void display_file_writer::take(display_lines& display) {
  write(display.saved_bytes());
  display.clear();
}

void display_file_writer::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = open_unbuffered(path_);
  // Reopening clears an earlier failure because the bytes it concerned are gone; a failed reopen
  // leaves file_ null and failed_ true.
  failed_ = file_ == nullptr;
}

void display_file_writer::close() {
  // file_ is nulled before the throw so the destructor does not close it a second time.
  const bool closed = file_ != nullptr && std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed) cannot_create(path_);
}

void save_display(const display_lines& lines, const std::string& path) {
  display_file_writer writer(path);
  writer.write(lines.saved_bytes());
  writer.close();
}

void log_render_error(const std::string& message, const std::string& path) {
  // file_handle closes the log on every return path.
  file_handle file(std::fopen(path.c_str(), "wb"));
  if (!file) return;
  std::fwrite(message.data(), 1, message.size(), file.get());
  std::fwrite("\r\n", 1, 2, file.get());
}

}  // namespace ejscope
