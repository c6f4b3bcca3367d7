/*
 * Each command method packs its arguments into comma-joined data and goes through execute, which
 * resets the one shared record, runs a single link-layer exchange and fills the record from the
 * parser before handing it to the handler. The abandoned_ flag is cleared only after the record
 * has been filled, so last_abandoned reports a link error. The password arguments are accepted but
 * never sent to the register.
 */
#include "datecs/driver.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "datecs/record_from_reply.h"

namespace ejscope::datecs {
namespace {

// A comma goes between parts, never before the first or after the last: {"1","42","0"} gives
// "1,42,0", and an empty list gives "".
std::string join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& p : parts) {
    if (&p != parts.begin()) out += ',';
    out += p;
  }
  return out;
}

}  // namespace

driver::driver(gateway_link& link, wait_window& wait, const timeouts& t,
               std::function<reconnect_target()> reconnect)
    : link_(link, wait, t, std::move(reconnect)) {}

int driver::execute(const result_handler& handler, int user_value, std::uint8_t command,
                    const std::string& data) {
  const std::string sent_data = data;
  record_.command = command;
  record_.user_value = user_value;
  record_.flags = 0;
  record_.count = 0;
  // Set before the exchange, so a false return (link error, gateway reconnected) leaves this true,
  // count 0 and the handler uncalled.
  abandoned_ = true;
  if (!link_.exchange(command, sent_data)) return 0;
  fill_record(record_, link_.parser(), command, user_value, sent_data, link_.sent_frame());
  abandoned_ = false;
  if (handler) handler(record_);
  return 0;
}

void driver::diagnostic_info(const result_handler& handler, int user_value, int flag) {
  // Any nonzero flag sends "1"; zero sends "0".
  execute(handler, user_value, 0x5A, flag ? "1" : "0");
}

void driver::documents_output(const result_handler& handler, const std::string& /*password*/,
                              number_kind kind, int number, int fragment) {
  execute(handler, 0, 0xA7,
          join({std::to_string(kind_digit(kind)), std::to_string(number), std::to_string(fragment)}));
}

void driver::interval_output_by_date(const result_handler& handler,
                                     const std::string& /*password*/, const std::string& sd,
                                     const std::string& st, const std::string& ed,
                                     const std::string& et, int print_flag) {
  execute(handler, 0, 0xEE, join({sd, st, ed, et, std::to_string(print_flag)}));
}

void driver::print_interval(const result_handler& handler, const std::string& /*password*/,
                            int first, int last) {
  // Both numbers are sent as given, with no check that first is at most last.
  execute(handler, 0, 0xEB, join({std::to_string(first), std::to_string(last)}));
}

}  // namespace ejscope::datecs
