#pragma once
// A gateway_link that watches the waits for the register on the link it
// wraps: it tells a reporter when a silent wait passes a set time and when
// that wait ends, cuts every silent wait at a cap, and ends the whole
// conversation at a deadline (from then on the link reads as closed, opens
// and writes fail). With none of these set it only passes the calls on.
// A wait is the time spent blocked for the register's bytes since the last
// request written or the last byte read.
#include <chrono>
#include <optional>

#include "link/gateway_link.h"

namespace ejscope {

class wait_reporter {
 public:
  virtual ~wait_reporter() = default;
  // The wait has been silent for the report time; it lasts up_to_ms at most.
  virtual void wait_long(long long up_to_ms) = 0;
  // A wait told by wait_long ended after waited_ms: the register's bytes
  // came (answered), or the wait was given up.
  virtual void wait_over(long long waited_ms, bool answered) = 0;
};

class watched_link final : public gateway_link {
 public:
  using steady = std::chrono::steady_clock;

  explicit watched_link(gateway_link& inner) : inner_(inner) {}

  // Every silent wait ends after cap_ms (0: the callers' own time-outs).
  void set_reply_cap_ms(long long cap_ms) { cap_ = std::chrono::milliseconds(cap_ms > 0 ? cap_ms : 0); }
  // Nothing is waited for, opened or written after this moment.
  void set_deadline(steady::time_point deadline) { deadline_ = deadline; }
  // Silent waits longer than after_ms go to reporter (none when null).
  void set_reporter(wait_reporter* reporter, int after_ms);
  // The deadline ended a wait, a read, an open or a write.
  bool cut_by_deadline() const { return cut_; }

  void set_host(const std::string& host) override { inner_.set_host(host); }
  void set_port(std::uint16_t port) override { inner_.set_port(port); }
  void set_timeout_ms(int ms) override;
  void open() override;
  void close() override;
  bool is_open() const override;
  std::size_t write(const void* data, std::size_t count) override;
  // Waits for readiness in watched slices up to the time-out, then reads at once.
  std::size_t read(void* buffer, std::size_t max) override;
  bool wait_readable(int ms) override;
  void expect_reply(int within_ms) override { reply_bound_ = std::chrono::milliseconds(within_ms); }

 private:
  bool watching() const { return reporter_ != nullptr || cap_.count() > 0 || deadline_.has_value(); }
  // True once the deadline has passed; marks the command cut.
  bool past_deadline() const;
  // The wait ends: the register answered, or a new request or a closed link gave it up.
  void end_wait(bool answered);
  // The longest next blocking slice, by the time-out left, the cap, the deadline and the report time.
  int next_slice(steady::time_point end) const;
  void report_if_due();
  // The inner link's time-out for one open or write: its own, or less when the deadline is nearer.
  int bounded_timeout() const;

  gateway_link& inner_;
  int timeout_ms_ = 60000;
  steady::duration cap_{};
  std::optional<steady::time_point> deadline_;
  wait_reporter* reporter_ = nullptr;
  steady::duration report_after_{};
  steady::duration silent_{};                 // blocked since the last request or byte
  std::optional<steady::duration> reply_bound_;  // the caller's own bound of this wait
  bool reported_ = false;                     // wait_long was told for this wait
  bool capped_ = false;                       // the cap ended this wait
  mutable bool cut_ = false;
};

}  // namespace ejscope
