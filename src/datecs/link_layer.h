#pragma once
// The Datecs link layer: the sequence counter, the request frame, the wait
// with its countdown, the reading of the reply and its parse, and the
// reconnect after a link error.
#include <cstdint>
#include <functional>
#include <string>

#include "link/gateway_link.h"
#include "link/platform.h"
#include "link/retry_counter.h"
#include "link/timeouts.h"
#include "datecs/reply_parser.h"

namespace ejscope::datecs {

// What the reconnect needs from the main window: the address box and the
// access request built from the identifier and its kind.
struct reconnect_target {
  std::string host;
  std::string access_request;
};

class link_layer {
 public:
  link_layer(gateway_link& link, wait_window& wait, const timeouts& t,
             std::function<reconnect_target()> reconnect);

  // Runs one exchange. Returns true when it completed (the parser holds what
  // arrived, possibly nothing), false when a link error ended it and the
  // gateway was reconnected. Errors of opening or reconnecting are raised.
  // The same frame (same SEQ) goes out again after a NAK, up to
  // max_nak_resends times in a row, and after a broken reply frame (checksum,
  // length, cut, a SYN inside), up to max_broken_resends times; a print is
  // sent again only after a NAK, as only then did the register provably not take it.
  bool exchange(std::uint8_t command, const std::string& data);

  static constexpr int max_nak_resends = 3;
  static constexpr int max_broken_resends = 2;
  // Where the resends are counted; none when null.
  void set_retry_counter(retry_counter* retries) { retries_ = retries; }

  const reply_parser& parser() const { return parser_; }
  const std::string& sent_frame() const { return sent_frame_; }
  std::uint8_t sequence_counter() const { return counter_; }
  // The user pressed abort during the last exchange.
  bool aborted() const { return aborted_; }

 private:
  void wait_and_read();
  // True when the reply just read is to be asked again; counts the resend.
  bool resend_wanted(std::uint8_t command, int& naks, int& broken);
  bool answers_other_command() const;
  void reconnect();
  // One countdown slice; false when the user asked to abort.
  bool show_countdown(int attempt, int second);

  gateway_link& link_;
  wait_window& wait_;
  timeouts timeouts_;
  std::function<reconnect_target()> reconnect_;
  std::uint8_t counter_ = 0;
  reply_parser parser_;
  std::string sent_frame_;
  bool aborted_ = false;
  retry_counter* retries_ = nullptr;
};

}  // namespace ejscope::datecs
