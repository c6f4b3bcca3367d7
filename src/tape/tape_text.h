#pragma once
// The bytes of a tape and what keeps them alive: a string of its own, or a
// block held by a keeper (a buffer read from a file without first being
// filled with zeros, say). A walk takes the view; the owner may let the
// bytes go before it ends.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ejscope {

class tape_text {
 public:
  tape_text(std::string bytes = {}) : owned_(std::move(bytes)) {}  // NOLINT: a string is a tape text
  tape_text(std::string_view bytes, std::shared_ptr<const void> keeper)
      : kept_(bytes), keeper_(std::move(keeper)) {}

  std::string_view view() const { return keeper_ ? kept_ : std::string_view(owned_); }
  // Gives the memory back; the view is empty from then on.
  void release() {
    std::string().swap(owned_);
    kept_ = {};
    keeper_.reset();
  }

 private:
  std::string owned_;
  std::string_view kept_;
  std::shared_ptr<const void> keeper_;
};

}  // namespace ejscope
