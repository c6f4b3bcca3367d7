/*
 * Adapts the two drivers to register_commands. Each call forwards to one driver and returns the
 * record that driver produced, so that last_reply always points at the latest Kelvora record.
 */
#include "register/register_session.h"

namespace ejscope {

register_session::register_session(gateway_link& link, wait_window& wait, message_box& messages,
                                   clock& clk, const timeouts& t,
                                   std::function<datecs::reconnect_target()> reconnect)
    : datecs_(link, wait, t, std::move(reconnect)),
      kelvora_(link, messages, clk, t),
      printer_results_(datecs::PrinterResultsx(replies_, messages)) {
  // Set before any command is sent, so the Kelvora reference in last_reply is never null.
  replies_.kelvora_reply = &kelvora_.reply();
  // Both drivers count their resends in one shared counter, so retries() reports their total.
  datecs_.set_retry_counter(&retries_);
  kelvora_.set_retry_counter(&retries_);
}

const reply_record& register_session::datecs_diagnostic_info() {
  // Records whether the driver called back with a result; only then has printer_results_ filled
  // replies_.datecs_reply.
  bool delivered = false;
  datecs_.diagnostic_info(
      [&](reply_record& r) {
        delivered = true;
        printer_results_(r);
      },
      0, 0);
  // A command ended without a result leaves an earlier record in
  // last_reply; the identification must not take that one for this register.
  return delivered ? replies_.datecs_reply : no_result_;
}

const reply_record& register_session::kelvora_diagnostic_info(const std::string& password) {
  int status = 0;
  const reply_record& r = kelvora_.diagnostic_info(password, status);
  // The pointer follows whichever record this call returned.
  replies_.kelvora_reply = &r;
  return r;
}

const reply_record& register_session::kelvora_read_header_line(const std::string& password, int line) {
  int status = 0;
  const reply_record& r = kelvora_.read_header_line(password, line, status);
  replies_.kelvora_reply = &r;
  return r;
}

}  // namespace ejscope
