/*
 * Writes one line to the error stream when a silent wait for the register grows long and one when
 * it ends, with durations as minutes and seconds.
 */
#include "cli/console_wait_lines.h"

#include <ostream>
#include <string>

namespace ejscope::cli {

std::string minutes_and_seconds(long long ms) {
  // Rounds to the nearest second: 119500 ms gives 120 s, "2:00"; zero or negative gives "0:00".
  const long long seconds = ms > 0 ? (ms + 500) / 1000 : 0;
  const long long rest = seconds % 60;
  return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

void console_wait_lines::wait_long(long long up_to_ms) {
  err_ << "waiting for the register\xE2\x80\xA6, up to " << minutes_and_seconds(up_to_ms) << '\n' << std::flush;
}

void console_wait_lines::wait_over(long long waited_ms, bool answered) {
  err_ << (answered ? "the register answered after " : "no answer from the register after ")
       << minutes_and_seconds(waited_ms) << '\n'
       << std::flush;
}

}  // namespace ejscope::cli
