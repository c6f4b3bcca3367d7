#pragma once
// The temporary folder of every test: fresh and empty, removed with its
// content at the end; on request the working directory while it lives (the
// program's own folder, where ejscope.ini, temp.xml and error.log land).
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace ejscope::testing {

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class temp_folder {
 public:
  enum class working { stay, enter };

  // The label begins the folder's name, to tell whose it is.
  explicit temp_folder(const std::string& label = "test", working w = working::stay) {
    // A random part keeps parallel test processes apart, the counter the folders of one process.
    static std::atomic<int> counter{0};
    static const unsigned process_part = std::random_device{}();
    path_ = std::filesystem::temp_directory_path() /
            ("ejscope-" + label + "-" + std::to_string(process_part) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    if (w == working::enter) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~temp_folder() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }

  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string take(const std::string& name) const { return file_bytes(file(name)); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace ejscope::testing
