#include "cli/tape_file.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "tape/tape_walker.h"

namespace ejscope::cli {

namespace {

[[noreturn]] void tape_too_large(const std::string& path) {
  throw std::runtime_error("the tape " + path + " is larger than " + std::to_string(ejscope::max_tape_bytes >> 20) +
                           " MiB (" + std::to_string(ejscope::max_tape_bytes) + " bytes), more than a tape may hold");
}

// The memory of the machine, 0 when it cannot be told.
std::uintmax_t physical_memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? static_cast<std::uintmax_t>(pages) * static_cast<std::uintmax_t>(page_size) : 0;
}

// A tape out of order is walked into the model before it is rendered: at its
// peak the render then holds the model (about three times the tape) and the
// display (about one and a half times), measured 4.5 times the tape. A tape
// in order needs far less, but which one a file holds is not known unread.
constexpr std::uintmax_t memory_per_tape_byte = 5;

void check_room(const std::string& path, std::uintmax_t size) {
  const std::uintmax_t memory = physical_memory();
  if (memory != 0 && size > memory / memory_per_tape_byte)
    throw std::runtime_error("the tape " + path + " (" + std::to_string(size >> 20) + " MiB) needs about " +
                             std::to_string((memory_per_tape_byte * size) >> 20) +
                             " MiB of memory to process; this machine has " + std::to_string(memory >> 20) + " MiB");
}

}  // namespace

tape_text read_tape_file(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) {
    if (size > ejscope::max_tape_bytes) tape_too_large(path);
    check_room(path, size);
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open the tape " + path);
  if (!ec) {
    // Read straight into a block that is not first filled with zeros: the
    // read writes every byte of it anyway.
    std::shared_ptr<char[]> block(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size)));
    file.read(block.get(), static_cast<std::streamsize>(size));
    if (file.bad()) throw std::runtime_error("cannot read the tape " + path);
    const std::string_view bytes(block.get(), static_cast<std::size_t>(file.gcount()));
    return tape_text(bytes, std::move(block));
  }
  std::string bytes;
  std::vector<char> block(1 << 16);
  while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
    const std::string_view got(block.data(), static_cast<std::size_t>(file.gcount()));
    if (got.find('\0') != std::string_view::npos)
      throw std::runtime_error("the tape " + path + " holds a zero byte: it is not XML text");
    bytes.append(got);
    if (bytes.size() > ejscope::max_tape_bytes) tape_too_large(path);
    check_room(path, bytes.size());
  }
  if (file.bad()) throw std::runtime_error("cannot read the tape " + path);
  return bytes;
}

}  // namespace ejscope::cli
