/*
 * Runs Kelvora commands through link_layer and keeps the reply_record rebuilt from each exchange.
 * execute sends once, then asks repeat_reason after every attempt whether to send again. Each
 * repeat is noted to the retry counter, logged, delayed by resend_pause_ms, sent again with the
 * same SEQ byte and followed by a fresh record. The command operations build data that starts with
 * the password, end each value with ";" and pass it through run_operation.
 */
#include "kelvora/driver.h"

#include <cstdio>

#include "protocol/frame_bytes.h"
#include "kelvora/frame.h"
#include "kelvora/record_from_reply.h"

namespace ejscope::kelvora {

driver::driver(gateway_link& link, message_box& messages, clock& clk, const timeouts& t)
    : link_(link, messages, clk, t), clock_(clk), timeouts_(t) {}

void driver::set_log_file(bool enabled, const std::string& path) {
  link_.set_log_file(enabled ? path : std::string());
}

void driver::build_record() {
  // Called after every attempt, so the record always describes the latest exchange alone.
  fill_record(record_, exchange_result{link_.parser(), link_.read_failed(), link_.last_command(),
                                       link_.last_data(), link_.sent_frame()});
}

const reply_record& driver::execute(std::uint8_t command, const std::string& data) {
  // The flag tells about the blocks of this command only, repeats included.
  link_.clear_stale_reply();
  link_.exchange(command, data);
  build_record();
  // Each repeat kind has its own count, so with the defaults there are at most 4 shape repeats
  // plus 2 checksum repeats, 6 in all.
  int shape_repeats = 0;
  int broken_repeats = 0;
  for (int repeat = 1;; ++repeat) {
    const char* reason = repeat_reason(shape_repeats, broken_repeats);
    if (reason == nullptr) break;
    char text[96];
    std::snprintf(text, sizeof text, "Kelvora SEQ %02Xh CMD %02Xh: %s, asked again (repeat %d)",
                  static_cast<unsigned>(sequence_byte(link_.sequence_counter())),
                  static_cast<unsigned>(command), reason, repeat);
    if (retries_ != nullptr) retries_->note(text);
    link_.log_retry(repeat, reason);
    clock_.sleep_ms(timeouts_.resend_pause_ms);
    // The link layer restores the previous counter first, so the repeat reuses the SEQ byte shown
    // in the text above.
    link_.repeat_exchange();
    build_record();
  }
  return record_;
}

const char* driver::repeat_reason(int& shape_repeats, int& broken_repeats) const {
  constexpr std::uint8_t print_command = 0xEB;
  const bool printing = link_.last_command() == print_command;
  const std::string& received = link_.parser().received();
  if (!has_reply_shape(received)) {
    const bool refused = link_.parser().refused();
    // A print that got bytes other than a NAK is not repeated, as it may have printed. After
    // set_retry_count(0), shape_repeats equals reply_attempts_ at once, so no shape repeat is
    // made.
    if (shape_repeats == reply_attempts_ || (printing && !received.empty() && !refused)) return nullptr;
    ++shape_repeats;
    return received.empty() ? "no reply" : refused ? "NAK" : "no reply frame";
  }
  // A reply of the right shape is repeated only for a checksum mismatch, and a print never is.
  if (printing || (record_.flags & result_flag::checksum_mismatch) == 0 || broken_repeats == max_broken_repeats)
    return nullptr;
  ++broken_repeats;
  return "reply frame broken";
}

const reply_record& driver::run_operation(std::uint8_t command, const std::string& data, int& status) {
  execute(command, data);
  // status is always 0 here; only read_header_line's range check gives another value.
  status = 0;
  return record_;
}

const reply_record& driver::diagnostic_info(const std::string& pw, int& status) {
  return run_operation(0x80, pw + ";", status);
}

const reply_record& driver::read_header_line(const std::string& pw, int line, int& status) {
  // An out-of-range line sends nothing: status becomes bad_line_number and the previous record is
  // returned unchanged.
  if (line < 0 || line > 20) {
    status = bad_line_number;
    return record_;
  }
  return run_operation(0x23, pw + ";" + std::to_string(line) + ";", status);
}

const reply_record& driver::documents_output(const std::string& pw, number_kind kind, int number, int fragment,
                                        int& status) {
  return run_operation(0xA7,
                       pw + ";" + std::to_string(kind_digit(kind)) + ";" + std::to_string(number) + ";" +
                           std::to_string(fragment) + ";",
                       status);
}

const reply_record& driver::print_interval(const std::string& pw, int first, int last, int& status) {
  return run_operation(0xEB, pw + ";" + std::to_string(first) + ";" + std::to_string(last) + ";",
                       status);
}

const reply_record& driver::interval_output_by_date(const std::string& pw, const std::string& sd,
                                               const std::string& st, const std::string& ed,
                                               const std::string& et, int flag, int& status) {
  return run_operation(0xEE,
                       pw + ";" + sd + ";" + st + ";" + ed + ";" + et + ";" +
                           std::to_string(flag) + ";",
                       status);
}

}  // namespace ejscope::kelvora
