#include "retrieval/packet_retry.h"

#include <map>
#include <set>

namespace ejscope {

namespace {

// What the passes over one range gathered so far.
class range_recovery {
 public:
  range_recovery(gateway_link& link, const timeouts& limits, number_kind kind,
                 const std::function<void(std::int32_t)>& on_packet, const text_limits& sizes)
      : link_(link), limits_(limits), kind_(kind), on_packet_(on_packet), sizes_(sizes) {}

  void pass(std::int32_t lo, std::int32_t hi) {
    std::vector<std::string> lines;
    const text_limits room{sizes_.document_bytes, sizes_.text_bytes > taken_ ? sizes_.text_bytes - taken_ : 0};
    const range_outcome out = exchange_range(link_, limits_, lo, hi, kind_, lines, on_packet_, room);
    // exchange_range adds one line per whole document, in the order of `complete`.
    for (std::size_t k = 0; k < out.complete.size() && k < lines.size(); ++k) {
      const std::size_t size = lines[k].size();
      if (got_.emplace(out.complete[k], std::move(lines[k])).second) taken_ += size + 1;
      missing_.erase(out.complete[k]);
    }
    for (std::int32_t n : out.incomplete)
      if (got_.count(n) == 0) missing_.insert(n);
    for (std::int32_t n : out.too_large) tries_[n] = max_range_retries;
    text_limit_ = text_limit_ || out.text_limit;
    // The stream stopped without naming what it did not reach.
    stopped_short_ = stopped_short_ || (!out.whole && out.incomplete.empty());
  }

  // The first missing document of [a, b] that may be asked again, or nothing
  // (a closed link, as after a deadline, has nobody to ask).
  const std::int32_t* next_to_ask(std::int32_t a, std::int32_t b) {
    if (text_limit_ || !link_.is_open()) return nullptr;
    for (const std::int32_t& n : missing_)
      if (n >= a && n <= b && tries_[n] < max_range_retries) return &n;
    return nullptr;
  }

  // Asks [n, the number before the next whole document (or b)] again.
  void ask_again(std::int32_t n, std::int32_t b, retry_counter* retries) {
    const int attempt = ++tries_[n];
    if (attempt == 1) retried_.push_back(n);
    const auto next = got_.upper_bound(n);
    const std::int32_t hi = next != got_.end() && next->first - 1 < b ? next->first - 1 : b;
    if (retries != nullptr) {
      retries->note("packet range " + std::to_string(n) + ".." + std::to_string(hi) + ": document " +
                    std::to_string(n) + " did not come whole, asked again (" + std::to_string(attempt) + " of " +
                    std::to_string(max_range_retries) + ")");
    }
    missing_.erase(n);
    pass(n, hi);
  }

  range_outcome finish(std::vector<std::string>& xml_lines) {
    range_outcome out;
    for (auto& [number, text] : got_) {
      out.complete.push_back(number);
      xml_lines.push_back(std::move(text));
    }
    out.incomplete.assign(missing_.begin(), missing_.end());
    out.text_limit = text_limit_;
    out.whole = missing_.empty() && !stopped_short_ && !text_limit_;
    out.retried = std::move(retried_);
    return out;
  }

 private:
  gateway_link& link_;
  const timeouts& limits_;
  number_kind kind_;
  const std::function<void(std::int32_t)>& on_packet_;
  const text_limits& sizes_;
  std::map<std::int32_t, std::string> got_;  // whole documents by number
  std::set<std::int32_t> missing_;
  std::map<std::int32_t, int> tries_;
  std::vector<std::int32_t> retried_;
  std::size_t taken_ = 0;  // bytes of the lines gathered, with their breaks
  bool text_limit_ = false;
  bool stopped_short_ = false;
};

}  // namespace

range_outcome exchange_range_recovering(gateway_link& link, const timeouts& limits, std::int32_t a, std::int32_t b,
                                        number_kind kind, std::vector<std::string>& xml_lines,
                                        const std::function<void(std::int32_t)>& on_packet, const text_limits& sizes,
                                        retry_counter* retries) {
  range_recovery recovery(link, limits, kind, on_packet, sizes);
  recovery.pass(a, b);
  while (const std::int32_t* missing = recovery.next_to_ask(a, b)) recovery.ask_again(*missing, b, retries);
  return recovery.finish(xml_lines);
}

}  // namespace ejscope
