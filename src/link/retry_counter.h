#pragma once
// Counts the exchanges asked again after a transient fault (a NAK, a broken
// reply frame, a packet-mode document dropped for its CRC or cut) and tells
// a listener about each one, so that the user sees the recovery.
#include <functional>
#include <string>
#include <utility>

namespace ejscope {

class retry_counter {
 public:
  using listener = std::function<void(const std::string& what)>;

  // One exchange asked again; `what` says which and why (ASCII).
  void note(const std::string& what) {
    ++total_;
    if (listener_) listener_(what);
  }
  int total() const { return total_; }
  void set_listener(listener l) { listener_ = std::move(l); }

 private:
  int total_ = 0;
  listener listener_;
};

}  // namespace ejscope
