#include "link/watched_link.h"

#include <algorithm>
#include <climits>

namespace ejscope {

namespace {

using ms = std::chrono::milliseconds;

long long whole_ms(watched_link::steady::duration d) { return std::chrono::duration_cast<ms>(d).count(); }

}  // namespace

void watched_link::set_reporter(wait_reporter* reporter, int after_ms) {
  reporter_ = reporter;
  report_after_ = ms(std::max(after_ms, 0));
}

void watched_link::set_timeout_ms(int ms_value) {
  timeout_ms_ = ms_value > 0 ? ms_value : 1;
  inner_.set_timeout_ms(ms_value);
}

bool watched_link::past_deadline() const {
  if (!deadline_ || steady::now() < *deadline_) return false;
  cut_ = true;
  return true;
}

int watched_link::bounded_timeout() const {
  if (!deadline_) return timeout_ms_;
  const long long left = whole_ms(*deadline_ - steady::now());
  return static_cast<int>(std::clamp<long long>(left, 1, timeout_ms_));
}

void watched_link::open() {
  if (past_deadline()) throw link_error("the command's deadline has passed");
  end_wait(false);
  inner_.set_timeout_ms(bounded_timeout());
  try {
    inner_.open();
  } catch (...) {
    inner_.set_timeout_ms(timeout_ms_);
    throw;
  }
  inner_.set_timeout_ms(timeout_ms_);
}

void watched_link::close() {
  end_wait(false);
  inner_.close();
}

bool watched_link::is_open() const { return !past_deadline() && inner_.is_open(); }

std::size_t watched_link::write(const void* data, std::size_t count) {
  if (past_deadline()) throw link_error("the command's deadline has passed");
  end_wait(false);  // a new request: the wait for the last one is over
  if (!deadline_) return inner_.write(data, count);
  inner_.set_timeout_ms(bounded_timeout());
  try {
    const std::size_t written = inner_.write(data, count);
    inner_.set_timeout_ms(timeout_ms_);
    return written;
  } catch (...) {
    inner_.set_timeout_ms(timeout_ms_);
    throw;
  }
}

std::size_t watched_link::read(void* buffer, std::size_t max) {
  if (!watching()) return inner_.read(buffer, max);
  if (past_deadline()) return 0;
  // A closed link answers (or fails) at once, exactly as the inner one does.
  if (inner_.is_open() && !wait_readable(timeout_ms_)) return 0;
  const std::size_t n = inner_.read(buffer, max);
  // Bytes end the wait; a peer that closed ends it without an answer.
  end_wait(n > 0);
  return n;
}

bool watched_link::wait_readable(int ms_value) {
  if (!watching() || !inner_.is_open()) return inner_.wait_readable(ms_value);
  if (past_deadline()) return false;
  const steady::time_point end = steady::now() + ms(std::max(ms_value, 0));
  for (;;) {
    const steady::time_point start = steady::now();
    const bool ready = inner_.wait_readable(next_slice(end));
    silent_ += steady::now() - start;
    if (ready) return true;  // the read that follows ends the wait
    report_if_due();
    if (!capped_ && cap_.count() > 0 && silent_ >= cap_) {
      end_wait(false);
      capped_ = true;  // until the next request or byte, every wait only looks
    }
    if (past_deadline()) {
      end_wait(false);
      return false;
    }
    if (capped_ || steady::now() >= end) return false;
  }
}

int watched_link::next_slice(steady::time_point end) const {
  const steady::time_point now = steady::now();
  steady::duration left = end - now;
  if (capped_) return 0;
  if (cap_.count() > 0) left = std::min(left, cap_ - silent_);
  if (deadline_) left = std::min(left, *deadline_ - now);
  if (reporter_ != nullptr && !reported_) left = std::min(left, report_after_ - silent_);
  // Rounded up, so that a slice never ends just short of the moment it aims at.
  const long long slice = std::chrono::ceil<ms>(left).count();
  return static_cast<int>(std::clamp<long long>(slice, 0, INT_MAX));
}

void watched_link::report_if_due() {
  if (reporter_ == nullptr || reported_ || silent_ < report_after_) return;
  reported_ = true;
  steady::duration up_to = reply_bound_ ? *reply_bound_ : ms(timeout_ms_);
  if (cap_.count() > 0) up_to = std::min(up_to, cap_);
  if (deadline_) up_to = std::min(up_to, silent_ + (*deadline_ - steady::now()));
  reporter_->wait_long(whole_ms(std::max(up_to, silent_)));
}

void watched_link::end_wait(bool answered) {
  if (reported_ && reporter_ != nullptr) reporter_->wait_over(whole_ms(silent_), answered);
  reported_ = false;
  capped_ = false;
  silent_ = {};
  // The first wait after a request is bounded by the caller's own; after a byte, by the stream time-out.
  reply_bound_.reset();
}

}  // namespace ejscope
